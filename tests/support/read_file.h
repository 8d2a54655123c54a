#pragma once
// Whole-file reads for tests: a file's bytes, and the log's text once what it holds is written out.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "diag/log.h"

namespace qz::testing {

// Empty when the file cannot be read.
inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string ReadLog(const std::filesystem::path& path)
{
    diag::CLog::Instance().Flush();
    return ReadAll(path);
}

} // namespace qz::testing
