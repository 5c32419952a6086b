// A check of an FBX file's object connections before Assimp reads it. Assimp builds the node
// tree by following the object-to-object connections ("OO": child, parent) down from the root,
// recursively, without noticing a loop: a file in which an object is, through its connections,
// its own parent (a damaged or hand-edited level file) makes it recurse until the stack
// overflows and the game dies without a word. The check reads the connections of a text or a
// binary FBX file the way the importer's tokenizer and parser split them and tells whether they
// loop, so the import can be refused with its one line instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The loop among the "OO" connections of the FBX file `bytes`, as "object <id> is its own
// ancestor"; nothing when they form no loop or the bytes hold no connections the check can read
// (what it cannot read, the importer refuses with its own error).
std::optional<std::string> fbxConnectionLoop(std::string_view bytes);
