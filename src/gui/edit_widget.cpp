#include "gui/edit_widget.h"

namespace qz::gui {

namespace {

struct EditOptions {
    bool clipboardKeys = true;
    std::u16string refusedChars;
};

EditOptions& Options()
{
    static EditOptions options;
    return options;
}

} // namespace

void CEditWidget::SetKeyOption(bool clipboardKeys) { Options().clipboardKeys = clipboardKeys; }

bool CEditWidget::GetKeyOption() { return Options().clipboardKeys; }

void CEditWidget::SetRefusedChars(const std::u16string& chars) { Options().refusedChars = chars; }

const std::u16string& CEditWidget::GetRefusedChars() { return Options().refusedChars; }

} // namespace qz::gui
