#pragma once

namespace qz::os {

// SIGTERM and SIGINT become a request that the program polls, so that it ends through its normal
// shutdown (log lines, saved files, exit code 0) wherever the request finds it; a message box
// that is open closes. Installed before SDL starts, SDL leaves these signals to us.
void CatchTerminationRequests();
bool TerminationRequested();

// A write beyond the file-size limit (ulimit -f) then fails with EFBIG like a write to a full
// disk, instead of ending the process and leaving a half-written temporary file.
void IgnoreFileSizeLimitSignal();

} // namespace qz::os
