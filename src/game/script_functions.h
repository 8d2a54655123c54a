#pragma once
#include <cstdint>
#include <string>

#include "misc/rect.h"
#include "misc/string.h"

namespace qz::core {
class CSettingsGroup;
}
namespace qz::graphics {
class CFont;
class CRenderer;
class Color;
}
namespace qz::misc::anim {
class CClip;
}

namespace game {

// The settings group "Constants" of the application (a direct child of the settings root); the
// shared empty group when there is none or no application.
const qz::core::CSettingsGroup& GetConstantsGroup();
const qz::core::CSettingsGroup& GetConstantsGroup(const qz::core::CSettingsGroup& root);

// Sets the text of every text object of that id in the clip; true when one was changed.
bool ReplaceTextInClipW(qz::misc::anim::CClip& clip, const qz::StringA88& id, const std::u16string& text);

// Draws the clip centred in its box at (x, y) and fills the design area around the box with the
// colour.
void RenderBorderedClip(qz::graphics::CRenderer* renderer, const qz::misc::anim::CClip* clip, float x, float y,
                        const qz::graphics::Color& color);

// Sets the rectangle's height so that it reaches the bottom of the text's last character as the
// text renderer lays it out; a missing text leaves the rectangle as it is.
void CalcTextDrawRect(qz::graphics::CRenderer* renderer, const qz::graphics::CFont* font, const char16_t* text,
                      qz::misc::Rect<float>& rect, unsigned flags, unsigned length);

// True when the name holds a character other than the blank (U+0020).
bool IsValidProfileName(const std::u16string& name);

// The start of the next visible stretch ("phrase") of the clip's "__show_steps_object" after its
// current time, or with `previous` the start of the phrase before the current one; -1 when none.
int GetNextClipPhraseTime(const qz::misc::anim::CClip& clip, bool previous);

} // namespace game
