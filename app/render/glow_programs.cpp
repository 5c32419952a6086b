// The ambient program's variants per glow count, built on first use.
#include "app/render/glow_programs.h"

#include <string>

// Keeps one compiled ambient program per glow count, 0 to 16, in the slot of that index; a larger
// count returns an empty pointer before any slot is read.
std::shared_ptr<Shader> GlowPrograms::forCount(std::size_t count) {
    if (count > cap) return nullptr;
    std::shared_ptr<Shader>& variant = variants[count];
    if (!variant) {
        variant = Shader::withDefines("ambient.vert", "ambient.frag",
                                      "#define GLOW_COUNT " + std::to_string(count) + "u\n");
    }
    return variant;
}

std::size_t GlowPrograms::built() const {
    std::size_t n = 0;
    // A filled slot adds 1, an empty one 0.
    for (const std::shared_ptr<Shader>& variant : variants) n += variant != nullptr;
    return n;
}
