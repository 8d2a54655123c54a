#include "platforms/os/message_box.h"

#include <SDL.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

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

// SDL shows its box in a process of its own that it forks and then waits for. The fork handler
// below runs in that process: it ties the process's life to ours and sends its id back, so that
// a termination request can close the box.
std::mutex g_OneBoxAtATime;
thread_local bool t_ShowingBox = false;
int g_HelperIds[2] = {-1, -1};
pid_t g_ProgramId = 0;

void InBoxHelperAfterFork()
{
    if (!t_ShowingBox)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_ProgramId)
        _exit(1); // the program ended before the line above
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    const pid_t self = getpid();
    if (write(g_HelperIds[1], &self, sizeof self) != sizeof self)
        _exit(1);
}

int ShowNow(const char* caption, const char* text, void* parentWindow)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text,
                                    static_cast<SDL_Window*>(parentWindow)) == 0
               ? 1
               : 0;
}

void CloseHelpers()
{
    pid_t helper = 0;
    while (read(g_HelperIds[0], &helper, sizeof helper) == sizeof helper)
        if (helper > 0)
            kill(helper, SIGKILL);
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
    std::lock_guard<std::mutex> one(g_OneBoxAtATime);
    if (TerminationRequested())
        return 0;
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] { pthread_atfork(nullptr, nullptr, &InBoxHelperAfterFork); });
    if (pipe2(g_HelperIds, O_CLOEXEC | O_NONBLOCK) != 0)
        return ShowNow(caption, text, parentWindow);
    g_ProgramId = getpid();

    // The box waits on a thread of its own; this one watches for a termination request. An SDL
    // thread: SDL keeps per-thread state (its error text) that only its own threads give back.
    struct Box {
        const char* caption = nullptr;
        const char* text = nullptr;
        void* parent = nullptr;
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        int result = 0;
    } box;
    box.caption = caption;
    box.text = text;
    box.parent = parentWindow;
    SDL_Thread* thread = SDL_CreateThread(
        [](void* data) {
            auto* b = static_cast<Box*>(data);
            t_ShowingBox = true;
            const int shown = ShowNow(b->caption, b->text, b->parent);
            t_ShowingBox = false;
            std::lock_guard<std::mutex> guard(b->lock);
            b->result = shown;
            b->done = true;
            b->ended.notify_one();
            return 0;
        },
        "message box", &box);
    if (!thread) {
        close(g_HelperIds[0]);
        close(g_HelperIds[1]);
        return ShowNow(caption, text, parentWindow);
    }
    bool closedByRequest = false;
    {
        std::unique_lock<std::mutex> guard(box.lock);
        while (!box.done) {
            // A signal handler cannot notify: look at the request a few times a second.
            box.ended.wait_for(guard, std::chrono::milliseconds(50));
            if (!box.done && TerminationRequested()) {
                closedByRequest = true;
                CloseHelpers();
            }
        }
    }
    SDL_WaitThread(thread, nullptr);
    close(g_HelperIds[0]);
    close(g_HelperIds[1]);
    g_HelperIds[0] = g_HelperIds[1] = -1;
    return closedByRequest ? 0 : box.result;
}

} // namespace qz::os
