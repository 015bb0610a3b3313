// SPDX-License-Identifier: MIT
#include "fuzz_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace {

// The scratch files, removed when the fuzzer exits.
struct ScratchFiles {
    std::map<std::string, std::string> paths;
    ~ScratchFiles()
    {
        for (const auto& [name, path] : paths)
            std::remove(path.c_str());
    }
};

} // namespace

// Builds a path once per name and caches it in the map, which keeps the returned reference valid;
// the process id keeps parallel fuzzer processes apart.
const std::string& ScratchPath(const char* name)
{
    // Created on the first call and destroyed at program exit, which removes every file named so
    // far.
    static ScratchFiles scratch;
    auto& paths = scratch.paths;
    auto& path = paths[name];
    if (path.empty()) {
        const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        path = std::string(folder) + "/optswitch-fuzz-" + std::to_string(::getpid()) + "-" + name;
    }
    return path;
}

void WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    // Truncating keeps no bytes of a longer earlier input behind a shorter one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string ReadWhole(const std::string& path)
{
    // Binary mode returns the bytes unchanged, CR LF included.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
