#pragma once
// Whole-file reads for tests: a file's bytes, and the log's text once what it holds is written out.
#include <filesystem>
#include <string>

#include "diag/log.h"
#include "support/read_all.h"

namespace qz::testing {

inline std::string ReadLog(const std::filesystem::path& path)
{
    diag::CLog::Instance().Flush();
    return ReadAll(path);
}

} // namespace qz::testing
