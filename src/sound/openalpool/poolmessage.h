#pragma once
// The message box of the sound classes, the pool's and the decoders': boxes raised on the
// streaming thread or during a device change wait for the main thread.

namespace qz::sound {

// The thread that may show boxes (the one that opened OpenAL first).
void SetMessageThread();
// A box the user must see. On another thread (the streaming thread or a device change, which
// hold the pool and channel locks) the exact text is logged at once and the box waits for
// ShowPendingMessages on the main thread, so no lock is held while a box is open.
void ShowMessage(const char* caption, const char* text);
void ShowPendingMessages();

} // namespace qz::sound
