#pragma once
// The log of one test in a file of its own, read back as text.
#include <gtest/gtest.h>

#include <string>

#include "diag/log.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace qz::testing {

// Sends the log to a file of its own (in a temp folder of its own) for the life of the object.
class LogCapture {
public:
    LogCapture() : m_Folder("qz_log_capture_")
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Path = (m_Folder / (std::string("qz_") + info->test_suite_name() + "_" + info->name() + ".qzlog")).string();
        qz::diag::CLog::Instance().Open(m_Path);
    }
    ~LogCapture()
    {
        qz::diag::CLog::Instance().Close();
    }
    std::string Text() const
    {
        return qz::testing::ReadLog(m_Path);
    }
    bool Contains(const std::string& line) const { return Text().find(line) != std::string::npos; }
    // How many times the text occurs in the log.
    int Count(const std::string& text) const { return CountOccurrences(Text(), text); }

private:
    TempFolder m_Folder;
    std::string m_Path;
};

} // namespace qz::testing
