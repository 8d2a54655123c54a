/*
 * Free helpers on clips, text and settings: finding the Constants group, replacing clip text,
 * drawing a clip inside a coloured border, measuring a text's height, checking profile names and
 * finding phrase starts in a clip's timeline. Each acts only on what it is given or on the
 * application's settings.
 */
#include "game/script_functions.h"

#include <algorithm>

#include "app/application.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "graphics/text_render.h"
#include "misc/anim/clip.h"
#include "misc/anim/text_object.h"
#include "misc/float_matrix.h"
#include "misc/poly.h"

namespace game {

using qz::misc::anim::CClip;
using qz::misc::anim::CClipObject;
using qz::misc::anim::CTextObject;

const qz::core::CSettingsGroup& GetConstantsGroup(const qz::core::CSettingsGroup& root)
{
    return root.GetChild("Constants");
}

const qz::core::CSettingsGroup& GetConstantsGroup()
{
    const qz::core::CApplication* app = qz::core::g_Application;
    // Without an application or its settings the shared empty group stands in, so a group is
    // always returned.
    if (!app || !app->GetSettings())
        return qz::core::CSettingsGroup::Empty();
    return GetConstantsGroup(*app->GetSettings());
}

bool ReplaceTextInClipW(CClip& clip, const qz::StringA88& id, const std::u16string& text)
{
    bool changed = false;
    for (CClipObject* object : clip.GetObjects()) {
        auto* textObject = dynamic_cast<CTextObject*>(object);
        // The cast skips objects that are not text; every match is changed, not only the first.
        if (!textObject || !(textObject->GetId() == id))
            continue;
        textObject->SetText(text);
        changed = true;
    }
    return changed;
}

void RenderBorderedClip(qz::graphics::CRenderer* renderer, const CClip* clip, float x, float y,
                        const qz::graphics::Color& color)
{
    if (!renderer || !clip)
        return;
    // Example: area 800x600 and a box at (100, 50) of size 201x101 give w 200 and h 100. That
    // makes a top band 800x50, a left band 100 wide from y 50 to 150, bands right of x 300 and
    // below y 150, and the clip centred at (200, 100).
    const float w = clip->GetSize().x - 1;
    const float h = clip->GetSize().y - 1;
    const qz::misc::Vector<int> source = renderer->GetSourceResolution();
    const float W = float(source.x), H = float(source.y);
    const float left = std::max(x, 0.0f);
    const float top = std::max(y, 0.0f);
    const float right = std::min(x + w, W);
    const float bottom = std::min(y + h, H);
    auto fill = [&](float fx, float fy, float fw, float fh) {
        renderer->RenderFilledPoly4(qz::misc::Poly4FromRect(qz::misc::Rect<float>(fx, fy, fw, fh)), color);
    };
    if (top > 0)
        fill(0, 0, W, top);
    // A box wholly outside the area gets only the top band and no clip.
    if (right < 0 || bottom < 0 || left >= W || top >= H)
        return;
    if (left > 0)
        fill(0, top, left, bottom - top);
    // The right and bottom bands are as wide and as high as the whole area: they reach past its
    // edges, where nothing is seen.
    if (right < W)
        fill(right, top, W, bottom - top);
    if (bottom < H)
        fill(0, bottom, W, H);
    renderer->PushState();
    renderer->SetColor(color);
    renderer->ApplyMatrix(qz::misc::MatrixTranslation(x + w / 2, y + h / 2));
    clip->Draw(*renderer);
    renderer->PopState();
}

void CalcTextDrawRect(qz::graphics::CRenderer* renderer, const qz::graphics::CFont* font, const char16_t* text,
                      qz::misc::Rect<float>& rect, unsigned flags, unsigned length)
{
    // A script may pass nil for the text: there is nothing to measure.
    if (!renderer || !text || !renderer->GetTextRender())
        return;
    const qz::misc::Rect<int> area(int(rect.x), int(rect.y), int(rect.width), int(rect.height));
    // The last character's index; -1 for an empty text.
    const int last = int(std::char_traits<char16_t>::length(text)) - 1;
    qz::misc::Rect<int> answer(0, 0, 0, 0);
    if (!renderer->GetTextRender()->GetCharPos(font, text, area, flags, length, last, answer))
        answer = qz::misc::Rect<int>(0, 0, 0, 0);
    // Runs from the rectangle's top to the character's bottom: top 20 and a character at y 50, 16
    // high, give 46.
    rect.height = float(answer.y - area.y + answer.height);
}

bool IsValidProfileName(const std::u16string& name)
{
    // An empty name fails; tabs and other whitespace count as characters.
    return std::any_of(name.begin(), name.end(), [](char16_t c) { return c != u' '; });
}

int GetNextClipPhraseTime(const CClip& clip, bool previous)
{
    const CClipObject* steps = nullptr;
    for (const CClipObject* object : clip.GetObjects()) {
        if (dynamic_cast<const CTextObject*>(object) && object->GetId() == qz::StringA88("__show_steps_object")) {
            steps = object;
            break;
        }
    }
    if (!steps || !steps->GetKeyPoints())
        return -1;
    const int now = steps->GetTime();
    int s0 = -1, s1 = -1, s2 = -1;
    bool wasVisible = false;
    const auto* points = steps->GetKeyPoints();
    for (int i = 0; i < steps->GetKeyPointCount(); ++i) {
        const bool visible = points[i].c.Alpha > 0;
        // A phrase starts at a visible key point (alpha above zero) that is first or follows a
        // hidden one; s0, s1 and s2 are the latest three starts. Starts 0, 1000, 2000 at time 1500
        // return 2000, or 0 with `previous`.
        if (visible && (i == 0 || !wasVisible)) {
            s2 = s1;
            s1 = s0;
            s0 = points[i].t;
            if (now < points[i].t)
                return previous ? s2 : s0;
        }
        wasVisible = visible;
    }
    return -1;
}

} // namespace game
