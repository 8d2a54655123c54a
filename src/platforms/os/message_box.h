#pragma once

namespace qz::os {

// Replaces the system box, e.g. by the shell (to parent it to the game window) or by tests.
using MessageBoxHook = int (*)(const char* caption, const char* text);
void SetMessageBoxHook(MessageBoxHook hook);

// Unattended runs (batch jobs): no box ever opens, hook or not; its caption and text go to the
// standard error stream instead, and the call returns 0 at once.
void SetBoxesToStandardError(bool on);

// False when no box can be shown: no X or Wayland display, or SDL's dummy/offscreen video driver.
bool DisplayAvailable();

// Shows a modal box with an OK button (UTF-8 texts). Returns 1 when the box was shown and closed,
// 0 when none could be shown; without a display, or in an unattended run, it returns at once.
int ShowMessageBox(const char* caption, const char* text);

// The system box itself, over `parentWindow` (an SDL window, or null). It waits until the user
// closes the box or the program is asked to end (TerminationRequested), which closes the box and
// returns 0; once that request is made no box opens. The box is shown by a process of its own
// (this executable started afresh, which shows it before its main runs), which never outlives
// the program.
int ShowSystemMessageBox(const char* caption, const char* text, void* parentWindow);

} // namespace qz::os
