#include "platforms/os/message_box.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platforms/os/signals.h"

namespace qz::os {

namespace {

std::atomic<MessageBoxHook> g_Hook{nullptr};
std::atomic<bool> g_ToStandardError{false};

bool EnvSet(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL shows its X11 box in a copy of the calling process that it forks. A copy of this process
// holds whatever its other threads (sound, file watchers, the allocator's own) were in the middle
// of changing at that instant, and the box code then allocates, opens a display and loads fonts in
// it: it hangs or reads a null pointer now and then, more often the busier the machine. So the box
// is shown by a process of its own: this executable started afresh, which shows the box while its
// static objects are made, before its main runs (BoxHelperMain below), and whose exit code tells
// the outcome. SDL's copy of that process holds nothing half-changed.
constexpr const char* kHelperVariable = "QZ_MESSAGE_BOX_FOR";   // the program's process id
constexpr const char* kCaptionVariable = "QZ_MESSAGE_BOX_CAPTION";
constexpr const char* kTextVariable = "QZ_MESSAGE_BOX_TEXT";
constexpr const char* kParentVariable = "QZ_MESSAGE_BOX_PARENT"; // X11 window id, when there is one
constexpr int kHelperShown = 0, kHelperFailed = 1;

// The helper's process id, in the helper.
pid_t g_HelperId = 0;

// SDL's own process for the box (or a program it starts) dies with the helper.
void DieWithHelper()
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_HelperId)
        _exit(kHelperFailed); // the helper ended before the line above
}

int ShowNow(const char* caption, const char* text, SDL_Window* parentWindow)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, parentWindow) == 0 ? 1 : 0;
}

// The helper: it runs while this executable's static objects are made, before main, with no
// thread of the program started yet.
bool BoxHelperMain()
{
    const char* program = std::getenv(kHelperVariable);
    if (!program || !*program)
        return false;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != pid_t(std::strtol(program, nullptr, 10)))
        _exit(kHelperFailed); // the program ended before the line above
    g_HelperId = getpid();
    pthread_atfork(nullptr, nullptr, &DieWithHelper);
    const char* caption = std::getenv(kCaptionVariable);
    const char* text = std::getenv(kTextVariable);
    SDL_Window* parent = nullptr;
    if (const char* id = std::getenv(kParentVariable); id && *id && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        parent = SDL_CreateWindowFrom(reinterpret_cast<void*>(uintptr_t(std::strtoull(id, nullptr, 10))));
    const int shown = ShowNow(caption ? caption : "", text ? text : "", parent);
    if (!shown)
        std::fprintf(stderr, "The message box \"%s\" could not be shown: %s\n", caption ? caption : "", SDL_GetError());
    _exit(shown ? kHelperShown : kHelperFailed);
}
[[maybe_unused]] const bool g_IsBoxHelper = BoxHelperMain();

// The parent window's X11 id, or "" when there is none (or it is no X11 window).
std::string X11WindowId(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return std::to_string(static_cast<unsigned long>(info.info.x11.window));
}

// Starts the helper; its process id, or -1 when it cannot start.
pid_t StartHelper(const char* caption, const char* text, SDL_Window* parentWindow)
{
    const std::string settings[] = {
        std::string(kHelperVariable) + "=" + std::to_string(getpid()),
        std::string(kCaptionVariable) + "=" + caption,
        std::string(kTextVariable) + "=" + text,
        std::string(kParentVariable) + "=" + X11WindowId(parentWindow),
    };
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QZ_MESSAGE_BOX_", 15) != 0)
            environment.push_back(*e);
    for (const std::string& s : settings)
        environment.push_back(const_cast<char*>(s.c_str()));
    environment.push_back(nullptr);
    char name[] = "qz message box";
    char* arguments[] = {name, nullptr};

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return -1;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t helper = -1;
    const int failed = posix_spawn(&helper, "/proc/self/exe", nullptr, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    return failed ? -1 : helper;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    g_Hook.store(hook);
}

bool DisplayAvailable()
{
    if (const char* driver = std::getenv("SDL_VIDEODRIVER")) {
        if (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) return false;
    }
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

void SetBoxesToStandardError(bool on)
{
    g_ToStandardError.store(on);
}

int ShowMessageBox(const char* caption, const char* text)
{
    if (g_ToStandardError.load()) {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        std::fflush(stderr);
        return 0;
    }
    if (MessageBoxHook hook = g_Hook.load()) return hook(caption ? caption : "", text ? text : "");
    if (!DisplayAvailable()) return 0;
    return ShowSystemMessageBox(caption, text, nullptr);
}

int ShowSystemMessageBox(const char* caption, const char* text, void* parentWindow)
{
    caption = caption ? caption : "";
    text = text ? text : "";
    static std::mutex oneBoxAtATime;
    std::lock_guard<std::mutex> one(oneBoxAtATime);
    if (TerminationRequested())
        return 0;
    const pid_t helper = StartHelper(caption, text, static_cast<SDL_Window*>(parentWindow));
    if (helper < 0)
        return ShowNow(caption, text, static_cast<SDL_Window*>(parentWindow));

    // A signal handler cannot notify: the wait looks at the termination request a few times a
    // second, and a request closes the box.
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(helper, &status, WNOHANG);
        if (ended == helper)
            break;
        if (ended < 0 && errno != EINTR)
            return 0;
        if (TerminationRequested()) {
            kill(helper, SIGKILL);
            while (waitpid(helper, &status, 0) < 0 && errno == EINTR) {
            }
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == kHelperShown ? 1 : 0;
}

} // namespace qz::os
