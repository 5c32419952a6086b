// What the fuzz targets share: the scratch file an input is written to for readers that take a
// path, and the abort that reports a reader breaking its promise (the fuzzer keeps the input).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// A file of its own below /tmp, named after the target, rewritten with every input.
class InputFile {
public:
    explicit InputFile(const char* target) {
        std::string pattern = std::string("/tmp/umbra-fuzz-") + target + "-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0) {
            std::perror("mkstemp");
            std::abort();
        }
        close(fd);
        name = pattern;
    }

    const std::string& path() const { return name; }

    void write(const std::uint8_t* data, std::size_t size) const {
        FILE* file = std::fopen(name.c_str(), "wb");
        if (file == nullptr) std::abort();
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }

private:
    std::string name;
};

// Aborts with "<reader> broke its contract: <what>" unless the condition holds.
inline void expect(bool condition, const char* reader, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "%s broke its contract: %s\n", reader, what);
        std::abort();
    }
}

}  // namespace fuzz
