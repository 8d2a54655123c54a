#pragma once
// Application fixtures on the real SDL shell (dummy video driver): a game folder of its own, an
// application that runs a fixed number of frames, and one that ends a modal loop from a message.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "diag/log.h"
#include "game/app.h"
#include "gui/base_window.h"
#include "platforms/sdl/display_modes.h"
#include "platforms/sdl/standalone_application_windows.h"
#include "support/read_file.h"
#include "support/work_folder.h"

namespace qz::testing {

namespace fs = std::filesystem;
using qz::core::CStandaloneApplicationWindows;

// Message texts of the log in order, without the stamps.
inline std::vector<std::string> LogMessages(const fs::path& path)
{
    std::vector<std::string> out;
    std::istringstream in(ReadAll(path));
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("]: ");
        out.push_back(at == std::string::npos ? line : line.substr(at + 3));
    }
    return out;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l == text)
            return true;
    return false;
}

// Debug mode sends the standard streams to files: the test's own come back with this.
struct KeepStreams {
    KeepStreams() : out(dup(1)), err(dup(2)) {}
    ~KeepStreams()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(out, 1);
        dup2(err, 2);
        close(out);
        close(err);
    }
    KeepStreams(const KeepStreams&) = delete;
    KeepStreams& operator=(const KeepStreams&) = delete;
    int out, err;
};

// A game folder of its own: game.xml, the data folder under its own XDG_DATA_HOME and the lock
// files under its own XDG_RUNTIME_DIR.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.emplace("qz_app_test_", "game");
        root = folder->Path();
        fs::create_directories(root / "run");
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        fs::current_path(root / "game");
        std::ofstream(root / "game" / "game.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<settings debug=\"0\" company=\"QZ Tests\" product=\"App Test\" version=\"203\"/>\n";
    }
    void TearDown() override
    {
        qz::platform::ClearDisplayModesForTest();
        qz::diag::CLog::Instance().Close();
        folder.reset();
    }
    fs::path LogPath() const { return root / "data" / "QZ Tests" / "App Test" / "log.qzlog"; }

    std::optional<qz::testing::WorkFolder> folder;
    fs::path root;
};

// Runs a fixed number of frames, then asks to stop the way a script or the window would.
class FramesApp : public game::CApp {
public:
    int frames = 0;
    int stopAt = 5;
    bool useShutdown = false;
    std::function<void(FramesApp&)> atFrame2;

    void OnUpdate() override
    {
        game::CApp::OnUpdate();
        ++frames;
        if (frames == 2 && atFrame2)
            atFrame2(*this);
        if (frames == stopAt) {
            if (useShutdown)
                Shutdown();
            else
                Stop();
        }
    }
};

class ModalApp : public FramesApp {
public:
    int nestedFrames = 0;
    int framesAfterEnd = -1;
    int result = 0;
    boost::intrusive_ptr<qz::gui::CBaseWindow> dialog;
    void OnUpdate() override
    {
        FramesApp::OnUpdate();
        if (!dialog)
            return;
        ++nestedFrames;
        if (framesAfterEnd >= 0)
            ++framesAfterEnd;
        if (nestedFrames == 3) {
            auto* shell = CStandaloneApplicationWindows::Instance();
            shell->PostMessage(shell->GetHWND(), 0x8002, 0, 0);
        }
    }
    int32_t OnSystemEvent() override
    {
        auto* shell = CStandaloneApplicationWindows::Instance();
        if (shell->GetCurrentMessage().message == 0x8002 && dialog) {
            dialog->EndModal(7);
            framesAfterEnd = 0;
        }
        return FramesApp::OnSystemEvent();
    }
};

} // namespace qz::testing
