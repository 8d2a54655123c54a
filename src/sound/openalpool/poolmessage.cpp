/*
 * Routes the sound code's message boxes. On the message thread a box shows at once. On any other
 * thread the text is logged and the box is queued, at most 16, until ShowPendingMessages runs on
 * the message thread.
 */
#include "sound/openalpool/poolmessage.h"

#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "diag/log.h"
#include "diag/message.h"

namespace qz::sound {

namespace {

std::mutex g_Lock;
// Until SetMessageThread runs, the thread that ran static initialization counts as the message
// thread.
std::thread::id g_MessageThread = std::this_thread::get_id();
std::vector<std::pair<std::string, std::string>> g_Pending;

void ShowNow(const char* caption, const char* text)
{
    diag::message::ShowA(caption, text);
}

} // namespace

void SetMessageThread()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_MessageThread = std::this_thread::get_id();
}

void ShowMessage(const char* caption, const char* text)
{
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (std::this_thread::get_id() != g_MessageThread) {
            diag::CLog::Instance().Write("sound", diag::LogError, "%s: %s", caption, text);
            // Past 16 queued boxes, the text is only logged.
            if (g_Pending.size() < 16)
                g_Pending.emplace_back(caption, text);
            return;
        }
    }
    // Shown after g_Lock is released, so no lock is held while a box is open.
    ShowNow(caption, text);
}

void ShowPendingMessages()
{
    std::vector<std::pair<std::string, std::string>> pending;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (std::this_thread::get_id() != g_MessageThread)
            return;
        // The queue is swapped out under the lock and shown after it, so boxes raised meanwhile
        // queue up again.
        pending.swap(g_Pending);
    }
    for (const auto& box : pending)
        ShowNow(box.first.c_str(), box.second.c_str());
}

} // namespace qz::sound
