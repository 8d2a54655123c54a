#pragma once
#include <string>

namespace qz::misc {

// Unicode text from the system clipboard. Clears `text` first; false when the clipboard holds no
// text or cannot be read.
bool ReadWindowsClipboardAsText(std::u16string& text);

// Puts the text on the system clipboard in place of what was there; false when it cannot.
bool WriteWindowsClipboardAsText(const std::u16string& text);

} // namespace qz::misc
