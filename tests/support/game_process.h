#pragma once
// The game executable run as a user runs it, from tests: a copy of the staged game folder of its
// own, a process started with its own environment, waited for within a bound (then killed), and
// a check that nothing it started outlives it.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/work_folder.h"

namespace qz::testing {

// The staged sample game (build/<preset>/game) copied into "<temp>/<prefix><pid>/game", with the
// user's data and runtime folders beside it ("data", "run").
class GameCopy {
public:
    explicit GameCopy(const std::string& prefix) : m_Folder(prefix)
    {
        const std::filesystem::path staged = std::filesystem::path(QZ_BINARY_DIR) / "game";
        std::filesystem::create_directories(Game());
        std::filesystem::create_directories(Root() / "run");
        // The data are copied (tests damage them); the program is linked, it is large.
        for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(staged)) {
            const std::filesystem::path name = e.path().filename();
            if (name == ".sample.stamp" || name == ".assets.stamp")
                continue;
            std::error_code linked;
            if (name == "qzgame")
                std::filesystem::create_hard_link(e.path(), Game() / name, linked);
            if (name != "qzgame" || linked)
                std::filesystem::copy(e.path(), Game() / name, std::filesystem::copy_options::recursive);
        }
    }
    const std::filesystem::path& Root() const { return m_Folder.Path(); }
    std::filesystem::path Game() const { return Root() / "game"; }
    std::filesystem::path Data() const { return Root() / "data"; }
    std::filesystem::path Run() const { return Root() / "run"; }
    std::filesystem::path Executable() const { return Game() / "qzgame"; }

private:
    TempFolder m_Folder;
};

// How to start the game: environment changes (a value of nullopt unsets the variable), a file
// for standard output and error, and a file-size limit in bytes (ulimit -f) when given.
struct GameLaunch {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    std::filesystem::path workingFolder;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    std::filesystem::path output;
    long long fileSizeLimit = -1;
};

// A started game in a process group of its own. The test process takes in orphans of what the
// game starts (it is their subreaper), so that they can be found and collected; whatever is left
// when the object goes is killed.
class GameProcess {
public:
    explicit GameProcess(const GameLaunch& launch)
    {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        m_Pid = ::fork();
        if (m_Pid == 0) {
            setpgid(0, 0);
            for (const auto& [name, value] : launch.environment) {
                if (value)
                    setenv(name.c_str(), value->c_str(), 1);
                else
                    unsetenv(name.c_str());
            }
            if (launch.fileSizeLimit >= 0) {
                const rlimit limit{rlim_t(launch.fileSizeLimit), rlim_t(launch.fileSizeLimit)};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                    _exit(103);
            }
            if (!launch.workingFolder.empty() && ::chdir(launch.workingFolder.c_str()) != 0)
                _exit(100);
            if (!launch.output.empty()) {
                if (!std::freopen(launch.output.c_str(), "a", stdout) || !std::freopen(launch.output.c_str(), "a", stderr))
                    _exit(101);
            }
            std::vector<char*> argv{const_cast<char*>(launch.executable.c_str())};
            for (const std::string& a : launch.arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(launch.executable.c_str(), argv.data());
            _exit(102);
        }
        if (m_Pid > 0)
            setpgid(m_Pid, m_Pid); // also from here, so that the group exists before any signal
    }
    ~GameProcess()
    {
        if (m_Pid > 0 && !m_Ended) {
            ::kill(-m_Pid, SIGKILL);
            ::waitpid(m_Pid, nullptr, 0);
        }
        if (m_Pid > 0) {
            ::kill(-m_Pid, SIGKILL);
            CollectOrphans();
        }
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t Pid() const { return m_Pid; }
    void Signal(int signal) const { ::kill(m_Pid, signal); }

    // The exit code, 1000 + the signal that ended it, or -1 when it did not end within `limit`
    // (it is then killed).
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (::waitpid(m_Pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(-m_Pid, SIGKILL);
                ::waitpid(m_Pid, &status, 0);
                m_Ended = true;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_Ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    // True once the game has ended; it is left for Wait to collect.
    bool HasEnded() const
    {
        siginfo_t info{};
        return m_Ended ||
               (::waitid(P_PID, id_t(m_Pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_Pid);
    }

    // After Wait: true when nothing of the game's process group is left, given time (generous on a
    // loaded machine) for processes that are on their way out.
    bool NothingOutlivesIt()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            CollectOrphans();
            if (::kill(-m_Pid, 0) != 0 && errno == ESRCH)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    // Orphans of the game come to this process: collect the ones of its group that have ended.
    void CollectOrphans() const
    {
        while (::waitpid(-m_Pid, nullptr, WNOHANG) > 0) {
        }
    }

    pid_t m_Pid = -1;
    bool m_Ended = false;
};

// Polls (bounded) until the condition holds; a game runs at its own pace.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

} // namespace qz::testing
