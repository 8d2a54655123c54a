#pragma once
#include <string>

#include "gui/widget.h"

namespace qz::gui {

// The text input box: one font, a caret, a selection, keyboard editing, clipboard keys, undo and
// redo and a character limit.
class CEditWidget : public CWidget {
public:
    // Settings shared by every edit box of the process.
    // The clipboard keys (Ctrl+C, Ctrl+V, Ctrl+X and the copy of Delete) work while this is on.
    static void SetKeyOption(bool clipboardKeys);
    static void SetKeyOption(int clipboardKeys) { SetKeyOption(clipboardKeys != 0); }
    static bool GetKeyOption();
    // Typed characters found in this text are refused (pasted text is not filtered). The text is
    // copied, so callers may pass a temporary.
    static void SetRefusedChars(const std::u16string& chars);
    static const std::u16string& GetRefusedChars();
    // The game's start-up names the refused-characters setting this way; it is the same setting.
    static void SetExtraAllowedChars(const std::u16string& chars) { SetRefusedChars(chars); }
};

} // namespace qz::gui
