/*
 * Runs the built game executable as child processes and checks their exit codes, the files they
 * write and their log. The fixture makes a temporary folder with the binary linked or copied into
 * its game subfolder and a run folder beside it. Start forks and execs the game with data and
 * runtime folders inside that temporary folder and SDL's dummy drivers, recording each child so
 * TearDown kills and reaps any still running. Wait and WaitForFile poll against 60-second
 * deadlines.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/work_folder.h"

// The game executable run as a user runs it: copied into a folder of its own beside a game.xml,
// with its own data and runtime folders, under SDL's dummy video driver.
namespace {

namespace fs = std::filesystem;

// The whole file as text; a file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class GameProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.emplace("qz_game_test_", "game");
        root = folder->Path();
        exe = root / "game" / "qzgame";
        fs::create_directories(root / "run");
        const fs::path built = fs::path(QZ_BINARY_DIR) / "game" / "qzgame";
        ASSERT_TRUE(fs::exists(built)) << built;
        std::error_code ec;
        // A hard link avoids copying the binary; when linking fails, for example across file
        // systems, the file is copied instead.
        fs::create_hard_link(built, exe, ec);
        if (ec)
            fs::copy_file(built, exe);
    }
    void TearDown() override
    {
        // Leftover children are killed and reaped before the folder is removed, so no running game
        // still uses its files.
        for (pid_t p : children) {
            ::kill(p, SIGKILL);
            ::waitpid(p, nullptr, 0);
        }
        folder.reset();
    }

    void WriteGameXml()
    {
        std::ofstream(root / "game" / "game.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<settings company=\"QZ Tests\" product=\"Game Test\" version=\"100\"/>\n";
    }

    // Starts the game from another working folder, so it must find its own.
    pid_t Start(const std::vector<std::string>& args, const fs::path& cwd, const fs::path& output = {})
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            // Distinct exit codes (100 for chdir, 101 for redirection, 102 for execv) tell which
            // step failed in the child; _exit leaves the stdio buffers and exit handlers copied
            // from the test process untouched.
            if (::chdir(cwd.c_str()) != 0)
                _exit(100);
            if (!output.empty()) {
                // stderr is opened in append mode on the same file, so its writes land after
                // stdout's instead of overwriting them.
                if (!std::freopen(output.c_str(), "w", stdout) || !std::freopen(output.c_str(), "a", stderr))
                    _exit(101);
            }
            std::vector<char*> argv;
            // argv[0] is the executable path; the const_cast only satisfies execv's signature, and
            // the strings stay alive until exec replaces the process.
            argv.push_back(const_cast<char*>(exe.c_str()));
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            _exit(102);
        }
        children.push_back(pid);
        return pid;
    }

    int Wait(pid_t pid)
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                // Removed from the list once reaped, so TearDown never signals a pid the system
                // may already have reused.
                children.erase(std::find(children.begin(), children.end(), pid));
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        children.erase(std::find(children.begin(), children.end(), pid));
        // A signal death maps to 1000 plus the signal number (SIGKILL 9 gives 1009), so it can
        // never look like a normal exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    // Polls until the file exists (bounded; the process works at its own pace).
    bool WaitForFile(const fs::path& path)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(path))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The company and product names from game.xml form the folder under the data folder.
    fs::path LogPath() const { return root / "data" / "QZ Tests" / "Game Test" / "log.qzlog"; }

    std::optional<qz::testing::TempFolder> folder;
    fs::path root;
    fs::path exe;
    std::vector<pid_t> children;
};

TEST_F(GameProcess, VersionWritesItsFileAndEndsBeforeAnythingElse)
{
    const pid_t pid = Start({"x--versionx"}, root);
    EXPECT_EQ(Wait(pid), 0);
    const std::string text = ReadAll(root / "version.txt");
    EXPECT_NE(text.find("\nVersion: Legacy (Lua Scripts) 1.1.5\n"
                        "Tessary Framework Library 1.2.3:13544 (branches)\n"
                        "Tessary Framework Quest Engine 1.2.1:11734 (branches)"),
              std::string::npos)
        << text;
    // A version run must end before the log is created, so the data folder must not exist.
    EXPECT_FALSE(fs::exists(root / "data")) << "no log, no data folder";
}

TEST_F(GameProcess, MissingGameXmlIsOneClearMessageAndAnExitCode)
{
    const pid_t pid = Start({}, root, root / "out.txt");
    EXPECT_EQ(Wait(pid), 2);
    // The working folder is root, yet the message names the game folder beside the executable.
    EXPECT_NE(ReadAll(root / "out.txt").find("game.xml not found in " + (root / "game").string()), std::string::npos);
}

TEST_F(GameProcess, RunsFromItsFolderRefusesASecondCopyAndStopsCleanlyOnSigterm)
{
    WriteGameXml();
    const pid_t first = Start({}, root);
    // The notify socket exists once the first copy holds the single-instance lock.
    ASSERT_TRUE(WaitForFile(root / "run" / "NotifyGame Test"));

    const pid_t second = Start({}, root);
    // The second copy finds the lock, notifies the first, and exits with 0.
    EXPECT_EQ(Wait(second), 0);

    // The datagram is waiting before the quit request, and the pump reads it first.
    ::kill(first, SIGTERM);
    EXPECT_EQ(Wait(first), 0);
    const std::string log = ReadAll(LogPath());
    EXPECT_NE(log.find("another instance started: showing this one"), std::string::npos) << log;
    // find and rfind agree only when "log created" appears at most once.
    EXPECT_EQ(log.find("log created"), log.rfind("log created")) << "the second copy must not restart the log";
    EXPECT_NE(log.find("[app][0]: shutdown..."), std::string::npos) << log;
    EXPECT_NE(log.find("[app][1]: shutdown complete..."), std::string::npos);
    EXPECT_NE(log.find("[app][1]: app destroyed"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "run" / "NotifyGame Test")) << "the notify socket goes with the instance";
}

} // namespace
