#pragma once
// Helpers for graphics tests: a recording device behind CDirect3D, and the log text of a test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "diag/log.h"
#include "graphics/direct3d.h"
#include "platforms/gl/recording_device.h"

namespace qz::testing {

inline std::unique_ptr<device::ISystem> MakeRecordingSystem()
{
    return std::make_unique<device::CRecordingSystem>();
}

// Makes CDirect3D hand out a fresh recording device of 800 x 600.
inline device::CRecordingDevice* UseRecordingDevice()
{
    auto* d3d = graphics::CDirect3D::Instance();
    d3d->SetSystemFactory(&MakeRecordingSystem);
    if (!d3d->InitDevice(nullptr, 0, 0, false))
        return nullptr;
    return static_cast<device::CRecordingDevice*>(d3d->GetDevice());
}

// Sends the log to a file of its own for the life of the object.
class LogCapture {
public:
    LogCapture()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Path = (std::filesystem::temp_directory_path() /
                  (std::string("qz_") + info->test_suite_name() + "_" + info->name() + ".qzlog"))
                     .string();
        diag::CLog::Instance().Open(m_Path);
    }
    ~LogCapture()
    {
        diag::CLog::Instance().Close();
        std::filesystem::remove(m_Path);
    }
    std::string Text() const
    {
        diag::CLog::Instance().Flush();
        std::ifstream f(m_Path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool Contains(const std::string& line) const { return Text().find(line) != std::string::npos; }

private:
    std::string m_Path;
};

} // namespace qz::testing
