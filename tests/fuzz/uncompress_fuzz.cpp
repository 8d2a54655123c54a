/*
 * Checks that Uncompress either succeeds and leaves out.bin or fails and leaves none. Each input
 * is written as in.gz in a temporary folder named by process id, any earlier out.bin is removed
 * first, and a trap fires when the result and the file's existence disagree. MakeSeeds compresses
 * a generated text and returns the whole file, its first half, a ten-byte seed and a short text.
 */
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "misc/compression.h"
#include "misc/string_conversion.h"

namespace {

// One folder of this process's own for the input and the target, removed at exit.
struct Folder {
    std::filesystem::path path;
    Folder()
    {
        // The process id keeps parallel fuzzing processes out of each other's folders.
        path = std::filesystem::temp_directory_path() / ("qz_uncompress_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ec;
        // The error_code form stops a failed removal at exit from throwing.
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

// Any file through Uncompress: it either succeeds with a whole target, or fails and leaves none.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    const std::filesystem::path source = folder.path / "in.gz", target = folder.path / "out.bin";
    {
        // The inner scope closes the file, which flushes it, before Uncompress reads it.
        std::ofstream file(source, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    std::error_code ec;
    // Without this step, a target left by an earlier input would make a failed run look like a
    // success.
    std::filesystem::remove(target, ec);
    const bool ok = qz::misc::Uncompress(qz::misc::Utf8ToWide(source.string()), qz::misc::Utf8ToWide(target.string()));
    if (ok != std::filesystem::exists(target)) __builtin_trap();
    return 0;
}

std::vector<std::vector<uint8_t>> qz::fuzz::MakeSeeds()
{
    static Folder folder;
    const std::filesystem::path plain = folder.path / "plain.txt", packed = folder.path / "plain.gz";
    {
        std::ofstream file(plain, std::ios::binary);
        // Line i holds i*37 mod 101, so i = 3 gives 10.
        for (int i = 0; i < 300; ++i) file << "line " << i * 37 % 101 << "\n";
    }
    std::vector<uint8_t> gz;
    if (qz::misc::Compress(qz::misc::Utf8ToWide(plain.string()), qz::misc::Utf8ToWide(packed.string()))) {
        std::ifstream in(packed, std::ios::binary);
        gz.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // If compression failed, gz and its half are both empty.
    std::vector<uint8_t> cut(gz.begin(), gz.begin() + std::ptrdiff_t(gz.size() / 2));
    return {gz, cut, {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 3}, {'n', 'o', 't', ' ', 'g', 'z'}};
}
