/*
 * Tells the player of each failed path once per run: a set of paths already reported drops
 * repeats, and the test reset empties it.
 */
#include "game/save_failure.h"

#include <cstdio>
#include <set>

#include "diag/message.h"

namespace game {

namespace {

std::set<std::string>& Reported()
{
    static std::set<std::string> reported;
    return reported;
}

} // namespace

void ReportSaveFailure(const std::string& path, const std::string& why)
{
    if (!Reported().insert(path).second) return;
    const std::string reason = why.empty() ? std::string("unknown error") : why;
    std::fprintf(stderr, "Cannot save %s: %s\n", path.c_str(), reason.c_str());
    // Flushed so the log line is out before the message is shown.
    std::fflush(stderr);
    qz::diag::message::ShowFormat("Error", "Your progress could not be saved.\n%s: %s", path.c_str(), reason.c_str());
}

void ResetSaveFailureReportsForTest()
{
    Reported().clear();
}

} // namespace game
