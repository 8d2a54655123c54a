#pragma once
// A whole file's bytes and what it holds, for tests (also those of whole programs, which link no
// module).
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace qz::testing {

// Empty when the file cannot be read.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// How many times `what` occurs in `text`.
inline int CountOccurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace qz::testing
