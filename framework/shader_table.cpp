/*
 * Turns a constant table of base64 texts into a map from program name to GLSL vertex and fragment
 * source, once, during static initialisation. `decodeTable` walks `encodedTable` and passes both
 * texts of each entry through `decodeBase64`, and the result initialises `shaderTable`, which is
 * constant from then on. The encoded side consists of pointers to string literals, so it is ready
 * before any code runs, and the decoding depends on no other object. Nothing here calls OpenGL, so
 * no context is needed.
 */
#include "framework/shader_table.h"

#include <cstdint>

namespace {

// Standard base64 (RFC 4648) with '=' padding; the table below is well formed.
std::string decodeBase64(const std::string& text) {
    // Maps a character to its six-bit value: 'A' to 'Z' give 0 to 25, 'a' to 'z' 26 to 51, '0' to
    // '9' 52 to 61. For example 'T' is 84 - 65 = 19 and 'b' is 1 + 26 = 27. The subtractions rely
    // on letters being contiguous, as they are in ASCII. Everything else gives -1, including '=',
    // white space and the '-' and '_' of the URL-safe alphabet.
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    // Grows by three bytes for every four characters read. It is a byte string, so a decoded zero
    // would be stored like any other byte.
    std::string out;
    // Bit accumulator, newest bits lowest. It is never cleared: bytes already written drift
    // upwards and fall off the top, which is well defined because the type is unsigned.
    std::uint32_t bits = 0;
    // How many of the low bits of `bits` have not been written out yet. Between characters it is
    // 0, 2, 4 or 6, and a full group of four characters brings it back to 0 by way of 6, 4 and 2.
    int bitCount = 0;
    for (char c : text) {
        const int v = value(c);
        // Any character outside the alphabet stops the decoding without an error, not just '='. A
        // line break or blank inside a text would therefore cut the source short, and two texts
        // that each carry padding cannot simply be joined, because the second would be ignored.
        if (v < 0) break;  // padding ends the data
        // The earlier character supplies the higher bits, so the order of the shift and the OR
        // fixes the byte order. With 'T' (19) and then 'W' (22), `bits` becomes 19 * 64 + 22 =
        // 1238.
        bits = (bits << 6) | std::uint32_t(v);
        bitCount += 6;
        // A single `if` is enough: at most 6 bits were waiting and 6 were added, so there are
        // never more than 12 and one character completes at most one byte.
        if (bitCount >= 8) {
            // Subtracting first leaves the number of bits that lie below the finished byte, which
            // is exactly the shift needed next. After 'T' and 'W' the count goes from 12 to 4, and
            // 1238 >> 4 is 77, the letter 'M'; the low 4 bits wait for the next character.
            bitCount -= 8;
            // The mask removes bits of earlier bytes that are still in the accumulator. Following
            // on with 'F' (5), `bits` is 79237 and the shift by 2 gives 19809; only its low eight
            // bits, 97 or 'a', belong to this byte.
            out.push_back(char((bits >> bitCount) & 0xFF));
        }
    }
    // Bits still waiting are dropped. In a padded text they are only filler: "TQ==" yields the one
    // byte 77 from its first two characters and leaves 4 zero bits behind. An empty text gives an
    // empty string.
    return out;
}

// One program in encoded form. The table fills it by position, and all three members have the same
// type, so swapped vertex and fragment texts would still compile and only show up when the shaders
// are built. The pointers refer to string literals, which live as long as the process, so nothing
// is owned or freed.
struct EncodedEntry {
    // Becomes the key in the finished map, so it has to be unique within the table and is matched
    // with case.
    const char* name;
    // May point to a text that several entries share. It must not be null, since it is converted
    // to a `std::string` for decoding.
    const char* vertex;
    const char* fragment;
};

// The two vertex stages the programs share: most pass the world position, normal and texture
// coordinate on; the Gouraud ones light per vertex.
const char* const meshVertex =
    "I3ZlcnNpb24gMzMwIGNvcmUKbGF5b3V0KGxvY2F0aW9uID0gMCkgaW4gdmVjMyBwb3NpdGlvbjsKbGF5b3V0KGxv"
    "Y2F0aW9uID0gMSkgaW4gdmVjMyBub3JtYWw7CmxheW91dChsb2NhdGlvbiA9IDIpIGluIHZlYzIgdXY7CnVuaWZv"
    "cm0gbWF0NCBtb2RlbE1hdHJpeDsKdW5pZm9ybSBtYXQ0IHZpZXdQcm9qTWF0cml4OwpvdXQgdmVjMyB3b3JsZFBv"
    "c2l0aW9uOwpvdXQgdmVjMyB3b3JsZE5vcm1hbDsKb3V0IHZlYzIgdGV4Q29vcmQ7CnZvaWQgbWFpbigpIHsKCXZl"
    "YzQgd29ybGQgPSBtb2RlbE1hdHJpeCAqIHZlYzQocG9zaXRpb24sIDEuMCk7Cgl3b3JsZFBvc2l0aW9uID0gd29y"
    "bGQueHl6OwoJd29ybGROb3JtYWwgPSBtYXQzKHRyYW5zcG9zZShpbnZlcnNlKG1vZGVsTWF0cml4KSkpICogbm9y"
    "bWFsOwoJdGV4Q29vcmQgPSB1djsKCWdsX1Bvc2l0aW9uID0gdmlld1Byb2pNYXRyaXggKiB3b3JsZDsKfQo=";
// Used by two entries, so a change here reaches both, and their fragment stages must keep matching
// the outputs this stage declares. The adjacent literals are joined by the compiler with nothing
// between them; where the lines break has no meaning, but one character lost or added shifts every
// bit after it.
const char* const gouraudVertex =
    "I3ZlcnNpb24gMzMwIGNvcmUKbGF5b3V0KGxvY2F0aW9uID0gMCkgaW4gdmVjMyBwb3NpdGlvbjsKbGF5b3V0KGxv"
    "Y2F0aW9uID0gMSkgaW4gdmVjMyBub3JtYWw7CnVuaWZvcm0gbWF0NCBtb2RlbE1hdHJpeDsKdW5pZm9ybSBtYXQ0"
    "IHZpZXdQcm9qTWF0cml4Owp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3Np"
    "dGlvbiA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsK"
    "dW5pZm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBm"
    "bG9hdCBzcGVjdWxhckFscGhhID0gMTYuMDsKdW5pZm9ybSB2ZWMzIGJhc2VDb2xvciA9IHZlYzMoMS4wKTsKb3V0"
    "IHZlYzMgc2hhZGU7CnZvaWQgbWFpbigpIHsKCXZlYzQgd29ybGQgPSBtb2RlbE1hdHJpeCAqIHZlYzQocG9zaXRp"
    "b24sIDEuMCk7Cgl2ZWMzIG4gPSBub3JtYWxpemUobWF0Myh0cmFuc3Bvc2UoaW52ZXJzZShtb2RlbE1hdHJpeCkp"
    "KSAqIG5vcm1hbCk7Cgl2ZWMzIGwgPSBub3JtYWxpemUobGlnaHRQb3NpdGlvbiAtIHdvcmxkLnh5eik7Cgl2ZWMz"
    "IHYgPSBub3JtYWxpemUoY2FtZXJhX3dvcmxkIC0gd29ybGQueHl6KTsKCWZsb2F0IGRpZmZ1c2UgPSBtYXgoZG90"
    "KG4sIGwpLCAwLjApOwoJZmxvYXQgc3BlY3VsYXIgPSBwb3cobWF4KGRvdChyZWZsZWN0KC1sLCBuKSwgdiksIDAu"
    "MCksIHNwZWN1bGFyQWxwaGEpOwoJc2hhZGUgPSBiYXNlQ29sb3IgKiAobWF0ZXJpYWxDb2VmZmljaWVudHMueCAr"
    "IG1hdGVyaWFsQ29lZmZpY2llbnRzLnkgKiBkaWZmdXNlKSAqIGxpZ2h0Q29sb3IKCQkrIG1hdGVyaWFsQ29lZmZp"
    "Y2llbnRzLnogKiBzcGVjdWxhciAqIGxpZ2h0Q29sb3I7CglnbF9Qb3NpdGlvbiA9IHZpZXdQcm9qTWF0cml4ICog"
    "d29ybGQ7Cn0K";

// GLSL 3.30 core programs over the mesh layout (position 0, normal 1, texture coordinate 2).
const EncodedEntry encodedTable[] = {
    {"color", meshVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyB3b3JsZFBvc2l0aW9uOwppbiB2ZWMzIHdvcmxkTm9ybWFsOwppbiB2"
     "ZWMyIHRleENvb3JkOwp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3NpdGlv"
     "biA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsKdW5p"
     "Zm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBmbG9h"
     "dCBzcGVjdWxhckFscGhhID0gMTYuMDsKb3V0IHZlYzQgY29sb3I7CnVuaWZvcm0gdmVjMyBiYXNlQ29sb3IgPSB2"
     "ZWMzKDEuMCk7CnZvaWQgbWFpbigpIHsKCWNvbG9yID0gdmVjNChiYXNlQ29sb3IsIDEuMCk7Cn0K"},
    {"cookTorrance", meshVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyB3b3JsZFBvc2l0aW9uOwppbiB2ZWMzIHdvcmxkTm9ybWFsOwppbiB2"
     "ZWMyIHRleENvb3JkOwp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3NpdGlv"
     "biA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsKdW5p"
     "Zm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBmbG9h"
     "dCBzcGVjdWxhckFscGhhID0gMTYuMDsKb3V0IHZlYzQgY29sb3I7CnVuaWZvcm0gdmVjMyBiYXNlQ29sb3IgPSB2"
     "ZWMzKDEuMCk7CnVuaWZvcm0gZmxvYXQgcm91Z2huZXNzID0gMC4zOwp1bmlmb3JtIGZsb2F0IGZyZXNuZWwgPSAw"
     "LjA0Owp2b2lkIG1haW4oKSB7Cgl2ZWMzIG4gPSBub3JtYWxpemUod29ybGROb3JtYWwpOwoJdmVjMyBsID0gbm9y"
     "bWFsaXplKGxpZ2h0UG9zaXRpb24gLSB3b3JsZFBvc2l0aW9uKTsKCXZlYzMgdiA9IG5vcm1hbGl6ZShjYW1lcmFf"
     "d29ybGQgLSB3b3JsZFBvc2l0aW9uKTsKCXZlYzMgciA9IHJlZmxlY3QoLWwsIG4pOwoJZmxvYXQgZGlmZnVzZSA9"
     "IG1heChkb3QobiwgbCksIDAuMCk7CglmbG9hdCBzcGVjdWxhciA9IHBvdyhtYXgoZG90KHIsIHYpLCAwLjApLCBz"
     "cGVjdWxhckFscGhhKTsKCXZlYzMgaCA9IG5vcm1hbGl6ZShsICsgdik7CglmbG9hdCBuaCA9IG1heChkb3Qobiwg"
     "aCksIDAuMCk7CglmbG9hdCBudiA9IG1heChkb3QobiwgdiksIDAuMDAxKTsKCWZsb2F0IG5sID0gbWF4KGRvdChu"
     "LCBsKSwgMC4wMDEpOwoJZmxvYXQgbTIgPSByb3VnaG5lc3MgKiByb3VnaG5lc3M7CglmbG9hdCBkID0gZXhwKChu"
     "aCAqIG5oIC0gMS4wKSAvIChtMiAqIG5oICogbmgpKSAvICgzLjE0MTU5MjY1ICogbTIgKiBwb3cobmgsIDQuMCkg"
     "KyAwLjAwMDEpOwoJZmxvYXQgZiA9IGZyZXNuZWwgKyAoMS4wIC0gZnJlc25lbCkgKiBwb3coMS4wIC0gbWF4KGRv"
     "dChoLCB2KSwgMC4wKSwgNS4wKTsKCWZsb2F0IGcgPSBtaW4oMS4wLCBtaW4oMi4wICogbmggKiBudiAvIG1heChk"
     "b3QodiwgaCksIDAuMDAxKSwgMi4wICogbmggKiBubCAvIG1heChkb3QodiwgaCksIDAuMDAxKSkpOwoJZmxvYXQg"
     "Y29va1RvcnJhbmNlID0gZCAqIGYgKiBnIC8gKDQuMCAqIG52ICogbmwpOwoJdmVjMyBsaXQgPSBiYXNlQ29sb3Ig"
     "KiAobWF0ZXJpYWxDb2VmZmljaWVudHMueCArIG1hdGVyaWFsQ29lZmZpY2llbnRzLnkgKiBkaWZmdXNlKQoJCSsg"
     "bWF0ZXJpYWxDb2VmZmljaWVudHMueiAqIGNvb2tUb3JyYW5jZSAqIGRpZmZ1c2U7Cgljb2xvciA9IHZlYzQobGl0"
     "ICogbGlnaHRDb2xvciwgMS4wKTsKfQo="},
    {"environmentMap", meshVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyB3b3JsZFBvc2l0aW9uOwppbiB2ZWMzIHdvcmxkTm9ybWFsOwppbiB2"
     "ZWMyIHRleENvb3JkOwp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3NpdGlv"
     "biA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsKdW5p"
     "Zm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBmbG9h"
     "dCBzcGVjdWxhckFscGhhID0gMTYuMDsKb3V0IHZlYzQgY29sb3I7CnVuaWZvcm0gc2FtcGxlckN1YmUgZW52aXJv"
     "bm1lbnQ7CnZvaWQgbWFpbigpIHsKCXZlYzMgbiA9IG5vcm1hbGl6ZSh3b3JsZE5vcm1hbCk7Cgl2ZWMzIHYgPSBu"
     "b3JtYWxpemUod29ybGRQb3NpdGlvbiAtIGNhbWVyYV93b3JsZCk7Cgljb2xvciA9IHZlYzQodGV4dHVyZShlbnZp"
     "cm9ubWVudCwgcmVmbGVjdCh2LCBuKSkucmdiLCAxLjApOwp9Cg=="},
    {"phongGouraud", gouraudVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyBzaGFkZTsKb3V0IHZlYzQgY29sb3I7CnZvaWQgbWFpbigpIHsKCWNv"
     "bG9yID0gdmVjNChzaGFkZSwgMS4wKTsKfQo="},
    {"phongGouraudBonus", gouraudVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyBzaGFkZTsKdW5pZm9ybSBmbG9hdCBnYW1tYSA9IDIuMjsKb3V0IHZl"
     "YzQgY29sb3I7CnZvaWQgbWFpbigpIHsKCWNvbG9yID0gdmVjNChwb3coc2hhZGUsIHZlYzMoMS4wIC8gZ2FtbWEp"
     "KSwgMS4wKTsKfQo="},
    {"phongPhong", meshVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyB3b3JsZFBvc2l0aW9uOwppbiB2ZWMzIHdvcmxkTm9ybWFsOwppbiB2"
     "ZWMyIHRleENvb3JkOwp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3NpdGlv"
     "biA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsKdW5p"
     "Zm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBmbG9h"
     "dCBzcGVjdWxhckFscGhhID0gMTYuMDsKb3V0IHZlYzQgY29sb3I7CnVuaWZvcm0gdmVjMyBiYXNlQ29sb3IgPSB2"
     "ZWMzKDEuMCk7CnZvaWQgbWFpbigpIHsKCXZlYzMgbiA9IG5vcm1hbGl6ZSh3b3JsZE5vcm1hbCk7Cgl2ZWMzIGwg"
     "PSBub3JtYWxpemUobGlnaHRQb3NpdGlvbiAtIHdvcmxkUG9zaXRpb24pOwoJdmVjMyB2ID0gbm9ybWFsaXplKGNh"
     "bWVyYV93b3JsZCAtIHdvcmxkUG9zaXRpb24pOwoJdmVjMyByID0gcmVmbGVjdCgtbCwgbik7CglmbG9hdCBkaWZm"
     "dXNlID0gbWF4KGRvdChuLCBsKSwgMC4wKTsKCWZsb2F0IHNwZWN1bGFyID0gcG93KG1heChkb3QociwgdiksIDAu"
     "MCksIHNwZWN1bGFyQWxwaGEpOwoJdmVjMyBsaXQgPSBiYXNlQ29sb3IgKiAobWF0ZXJpYWxDb2VmZmljaWVudHMu"
     "eCArIG1hdGVyaWFsQ29lZmZpY2llbnRzLnkgKiBkaWZmdXNlKQoJCSsgbWF0ZXJpYWxDb2VmZmljaWVudHMueiAq"
     "IHNwZWN1bGFyOwoJY29sb3IgPSB2ZWM0KGxpdCAqIGxpZ2h0Q29sb3IsIDEuMCk7Cn0K"},
    {"phongPhongBonus", meshVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyB3b3JsZFBvc2l0aW9uOwppbiB2ZWMzIHdvcmxkTm9ybWFsOwppbiB2"
     "ZWMyIHRleENvb3JkOwp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3NpdGlv"
     "biA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsKdW5p"
     "Zm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBmbG9h"
     "dCBzcGVjdWxhckFscGhhID0gMTYuMDsKb3V0IHZlYzQgY29sb3I7CnVuaWZvcm0gdmVjMyBiYXNlQ29sb3IgPSB2"
     "ZWMzKDEuMCk7CnVuaWZvcm0gdmVjMyBhdHRlbnVhdGlvbiA9IHZlYzMoMS4wLCAwLjEsIDAuMDEpOwp2b2lkIG1h"
     "aW4oKSB7Cgl2ZWMzIG4gPSBub3JtYWxpemUod29ybGROb3JtYWwpOwoJdmVjMyBsID0gbm9ybWFsaXplKGxpZ2h0"
     "UG9zaXRpb24gLSB3b3JsZFBvc2l0aW9uKTsKCXZlYzMgdiA9IG5vcm1hbGl6ZShjYW1lcmFfd29ybGQgLSB3b3Js"
     "ZFBvc2l0aW9uKTsKCXZlYzMgciA9IHJlZmxlY3QoLWwsIG4pOwoJZmxvYXQgZGlmZnVzZSA9IG1heChkb3Qobiwg"
     "bCksIDAuMCk7CglmbG9hdCBzcGVjdWxhciA9IHBvdyhtYXgoZG90KHIsIHYpLCAwLjApLCBzcGVjdWxhckFscGhh"
     "KTsKCWZsb2F0IGRpc3RhbmNlID0gbGVuZ3RoKGxpZ2h0UG9zaXRpb24gLSB3b3JsZFBvc2l0aW9uKTsKCWZsb2F0"
     "IGZhbGxvZmYgPSAxLjAgLyAoYXR0ZW51YXRpb24ueCArIGF0dGVudWF0aW9uLnkgKiBkaXN0YW5jZSArIGF0dGVu"
     "dWF0aW9uLnogKiBkaXN0YW5jZSAqIGRpc3RhbmNlKTsKCXZlYzMgbGl0ID0gYmFzZUNvbG9yICogKG1hdGVyaWFs"
     "Q29lZmZpY2llbnRzLnggKyBtYXRlcmlhbENvZWZmaWNpZW50cy55ICogZGlmZnVzZSAqIGZhbGxvZmYpCgkJKyBt"
     "YXRlcmlhbENvZWZmaWNpZW50cy56ICogc3BlY3VsYXIgKiBmYWxsb2ZmOwoJY29sb3IgPSB2ZWM0KGxpdCAqIGxp"
     "Z2h0Q29sb3IsIDEuMCk7Cn0K"},
    {"specularMap", meshVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyB3b3JsZFBvc2l0aW9uOwppbiB2ZWMzIHdvcmxkTm9ybWFsOwppbiB2"
     "ZWMyIHRleENvb3JkOwp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3NpdGlv"
     "biA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsKdW5p"
     "Zm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBmbG9h"
     "dCBzcGVjdWxhckFscGhhID0gMTYuMDsKb3V0IHZlYzQgY29sb3I7CnVuaWZvcm0gc2FtcGxlcjJEIGRpZmZ1c2VU"
     "ZXh0dXJlOwp1bmlmb3JtIHNhbXBsZXIyRCBzcGVjdWxhclRleHR1cmU7CnZvaWQgbWFpbigpIHsKCXZlYzMgbiA9"
     "IG5vcm1hbGl6ZSh3b3JsZE5vcm1hbCk7Cgl2ZWMzIGwgPSBub3JtYWxpemUobGlnaHRQb3NpdGlvbiAtIHdvcmxk"
     "UG9zaXRpb24pOwoJdmVjMyB2ID0gbm9ybWFsaXplKGNhbWVyYV93b3JsZCAtIHdvcmxkUG9zaXRpb24pOwoJdmVj"
     "MyByID0gcmVmbGVjdCgtbCwgbik7CglmbG9hdCBkaWZmdXNlID0gbWF4KGRvdChuLCBsKSwgMC4wKTsKCWZsb2F0"
     "IHNwZWN1bGFyID0gcG93KG1heChkb3QociwgdiksIDAuMCksIHNwZWN1bGFyQWxwaGEpOwoJdmVjMyBhbGJlZG8g"
     "PSB0ZXh0dXJlKGRpZmZ1c2VUZXh0dXJlLCB0ZXhDb29yZCkucmdiOwoJZmxvYXQgZ2xvc3MgPSB0ZXh0dXJlKHNw"
     "ZWN1bGFyVGV4dHVyZSwgdGV4Q29vcmQpLnI7Cgl2ZWMzIGxpdCA9IGFsYmVkbyAqIChtYXRlcmlhbENvZWZmaWNp"
     "ZW50cy54ICsgbWF0ZXJpYWxDb2VmZmljaWVudHMueSAqIGRpZmZ1c2UpCgkJKyBnbG9zcyAqIG1hdGVyaWFsQ29l"
     "ZmZpY2llbnRzLnogKiBzcGVjdWxhcjsKCWNvbG9yID0gdmVjNChsaXQgKiBsaWdodENvbG9yLCAxLjApOwp9Cg=="},
    {"texture", meshVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyB3b3JsZFBvc2l0aW9uOwppbiB2ZWMzIHdvcmxkTm9ybWFsOwppbiB2"
     "ZWMyIHRleENvb3JkOwp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3NpdGlv"
     "biA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsKdW5p"
     "Zm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBmbG9h"
     "dCBzcGVjdWxhckFscGhhID0gMTYuMDsKb3V0IHZlYzQgY29sb3I7CnVuaWZvcm0gc2FtcGxlcjJEIGRpZmZ1c2VU"
     "ZXh0dXJlOwp2b2lkIG1haW4oKSB7Cgl2ZWMzIG4gPSBub3JtYWxpemUod29ybGROb3JtYWwpOwoJdmVjMyBsID0g"
     "bm9ybWFsaXplKGxpZ2h0UG9zaXRpb24gLSB3b3JsZFBvc2l0aW9uKTsKCXZlYzMgdiA9IG5vcm1hbGl6ZShjYW1l"
     "cmFfd29ybGQgLSB3b3JsZFBvc2l0aW9uKTsKCXZlYzMgciA9IHJlZmxlY3QoLWwsIG4pOwoJZmxvYXQgZGlmZnVz"
     "ZSA9IG1heChkb3QobiwgbCksIDAuMCk7CglmbG9hdCBzcGVjdWxhciA9IHBvdyhtYXgoZG90KHIsIHYpLCAwLjAp"
     "LCBzcGVjdWxhckFscGhhKTsKCXZlYzMgYWxiZWRvID0gdGV4dHVyZShkaWZmdXNlVGV4dHVyZSwgdGV4Q29vcmQp"
     "LnJnYjsKCXZlYzMgbGl0ID0gYWxiZWRvICogKG1hdGVyaWFsQ29lZmZpY2llbnRzLnggKyBtYXRlcmlhbENvZWZm"
     "aWNpZW50cy55ICogZGlmZnVzZSkKCQkrIG1hdGVyaWFsQ29lZmZpY2llbnRzLnogKiBzcGVjdWxhcjsKCWNvbG9y"
     "ID0gdmVjNChsaXQgKiBsaWdodENvbG9yLCAxLjApOwp9Cg=="},
    {"textureBonus", meshVertex,
     "I3ZlcnNpb24gMzMwIGNvcmUKaW4gdmVjMyB3b3JsZFBvc2l0aW9uOwppbiB2ZWMzIHdvcmxkTm9ybWFsOwppbiB2"
     "ZWMyIHRleENvb3JkOwp1bmlmb3JtIHZlYzMgY2FtZXJhX3dvcmxkOwp1bmlmb3JtIHZlYzMgbGlnaHRQb3NpdGlv"
     "biA9IHZlYzMoMC4wLCAxMC4wLCAwLjApOwp1bmlmb3JtIHZlYzMgbGlnaHRDb2xvciA9IHZlYzMoMS4wKTsKdW5p"
     "Zm9ybSB2ZWMzIG1hdGVyaWFsQ29lZmZpY2llbnRzID0gdmVjMygwLjEsIDAuNywgMC4yKTsKdW5pZm9ybSBmbG9h"
     "dCBzcGVjdWxhckFscGhhID0gMTYuMDsKb3V0IHZlYzQgY29sb3I7CnVuaWZvcm0gc2FtcGxlcjJEIGRpZmZ1c2VU"
     "ZXh0dXJlOwp2b2lkIG1haW4oKSB7Cgl2ZWMzIG4gPSBub3JtYWxpemUod29ybGROb3JtYWwpOwoJdmVjMyBsID0g"
     "bm9ybWFsaXplKGxpZ2h0UG9zaXRpb24gLSB3b3JsZFBvc2l0aW9uKTsKCXZlYzMgdiA9IG5vcm1hbGl6ZShjYW1l"
     "cmFfd29ybGQgLSB3b3JsZFBvc2l0aW9uKTsKCXZlYzMgciA9IHJlZmxlY3QoLWwsIG4pOwoJZmxvYXQgZGlmZnVz"
     "ZSA9IG1heChkb3QobiwgbCksIDAuMCk7CglmbG9hdCBzcGVjdWxhciA9IHBvdyhtYXgoZG90KHIsIHYpLCAwLjAp"
     "LCBzcGVjdWxhckFscGhhKTsKCXZlYzQgYWxiZWRvID0gdGV4dHVyZShkaWZmdXNlVGV4dHVyZSwgdGV4Q29vcmQp"
     "OwoJaWYgKGFsYmVkby5hIDwgMC41KSBkaXNjYXJkOwoJdmVjMyBsaXQgPSBhbGJlZG8ucmdiICogKG1hdGVyaWFs"
     "Q29lZmZpY2llbnRzLnggKyBtYXRlcmlhbENvZWZmaWNpZW50cy55ICogZGlmZnVzZSkKCQkrIG1hdGVyaWFsQ29l"
     "ZmZpY2llbnRzLnogKiBzcGVjdWxhcjsKCWNvbG9yID0gdmVjNChsaXQgKiBsaWdodENvbG9yLCBhbGJlZG8uYSk7"
     "Cn0K"},
};

// Builds the map by value, with each entry getting its own decoded strings, even where entries
// share an encoded vertex text. Assignment goes through `operator[]`, so if two entries had the
// same name the later one would silently replace the earlier. The vertex text comes first in the
// pair, as in the table.
std::map<std::string, ShaderSourcePair> decodeTable() {
    std::map<std::string, ShaderSourcePair> table;
    for (const EncodedEntry& entry : encodedTable)
        table[entry.name] = {decodeBase64(entry.vertex), decodeBase64(entry.fragment)};
    // Iterating over the result gives the names in sorted order, whatever order the table lists
    // them in.
    return table;
}

}  // namespace

// Filled by running code at start-up, so initialisers of static objects in other source files must
// not read it: their order relative to this one is not fixed. Being const, it has no usable
// `operator[]`; look names up with `find` or `at`, which cannot add an empty entry for a misspelt
// name. After start-up nothing writes to it, so references to its strings stay valid until static
// objects are destroyed.
const std::map<std::string, ShaderSourcePair> shaderTable = decodeTable();
