#pragma once
#include <string>

namespace game {

// A player's file that could not be written (the profile list, a save file, the options). The
// writer logs each failure itself, with the file and the system's reason; this tells the player
// the first failure of each file in a run: on standard error and through the message channel
// (which `Supress` turns into a log line for unattended runs).
void ReportSaveFailure(const std::string& path, const std::string& why);

// Tests only: every file counts as not yet reported.
void ResetSaveFailureReportsForTest();

} // namespace game
