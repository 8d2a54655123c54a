/*
 * Implements a push button whose image strip is cut into four equal-width frames. Each frame is
 * held by a hidden child image widget anchored on all sides. ShowStateImages picks a rest frame
 * and a target frame, and DoUpdate cross-fades the two on every update from the fade timer's time
 * and sign (K). The mouse handlers move m_State between normal, over, pressed and disabled, report
 * "overed", "lost_over" and "pressed" to the parent, and play the configured sounds. Load reads
 * the template named by the node's "button_template", builds the frames and an optional label,
 * sizes the button, and then applies the node's disabled flag and alpha hit testing.
 */
#include "gui/button_widget.h"

#include <algorithm>

#include "core/settings_group.h"
#include "core/time_manager.h"
#include "core/timer.h"
#include "diag/log.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/textures_alpha.h"
#include "gui/cursor.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/widget_sound.h"
#include "misc/string_conversion.h"

namespace qz::gui {

namespace {

constexpr uint32_t kAllAnchors =
    CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

// Returns a copy in which only the alpha changes; the int is narrowed to int16_t, so callers pass
// 0..255.
graphics::Color WithAlpha(graphics::Color c, int alpha)
{
    c.Alpha = int16_t(alpha);
    return c;
}

} // namespace

// Builds a bare button with an empty image, no label, and layer and broadcast mask 0, for Load to
// fill in from settings.
CWidget* CreateButtonWidget()
{
    return new CButtonWidget(graphics::CImage(), nullptr, WidgetId(), 0, 0);
}

// Mouse-move and mouse-up broadcasts are added to whatever mask is given, so the button still
// hears moves and releases outside its rectangle; it needs them to drop the hover and to end a
// press.
CButtonWidget::CButtonWidget(const graphics::CImage& image, const boost::intrusive_ptr<CLabelWidget>& label,
                             const WidgetId& id, int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_Label(label),
      m_FadeTimer(core::CTimeManager::Instance().AttachTimer())
{
    misc::Vector<float> size = m_Label ? m_Label->GetSize() : misc::Vector<float>();
    if (CreateStateImages(image)) {
        const misc::Vector<int> t = m_StateImages[StateNormal]->GetImage().GetTextureSize();
        // One frame is a quarter of the strip, and the larger of label and frame wins on each
        // axis. For example, a 200x40 strip gives 50x40; with an 80x20 label the button becomes
        // 80x40.
        size.x = std::max(size.x, float(t.x / 4));
        size.y = std::max(size.y, float(t.y));
    }
    if (m_Label)
        AddWidget(m_Label);
    SetSize(size.x, size.y);
    // Starts with the normal frame at rest and the over frame as target, with the fade clock
    // reversed.
    ShowStateImages(StateNormal, StateOver);
}

CButtonWidget::~CButtonWidget() = default;

// Returns null for any index outside 0..3, so DoUpdate uses it as a range check on m_RestImage and
// m_TargetImage.
CImageWidget* CButtonWidget::GetStateImage(int state) const
{
    return state >= 0 && state < 4 ? m_StateImages[state].get() : nullptr;
}

void CButtonWidget::PlaySound(const StringA88& name) const
{
    PlayWidgetSound(name);
}

void CButtonWidget::SetText(const std::u16string& text)
{
    if (m_Label)
        m_Label->SetText(text);
}

std::u16string CButtonWidget::GetText() const
{
    return m_Label ? m_Label->GetText() : std::u16string();
}

void CButtonWidget::SetLabelColor(States state, const graphics::Color& color)
{
    // An out-of-range state is logged and ignored, so the colors stay unchanged.
    if (state < StateNormal || state > StateDisabled) {
        diag::CLog::Instance().Write("gui", diag::LogWarning, "SetLabelColor: no button state %d", int(state));
        return;
    }
    m_LabelColors[state] = color;
}

// Returns false and keeps any existing frames when the image has no texture. Otherwise the UV rect
// is scaled to pixels by the surface size, or by the texture's own size when there is no surface.
bool CButtonWidget::CreateStateImages(const graphics::CImage& image)
{
    graphics::CTexture* texture = image.GetTexture();
    if (!texture)
        return false;
    // A second strip replaces the frames of the first.
    for (auto& frame : m_StateImages)
        if (frame) {
            RemoveWidget(frame.get());
            frame.reset();
        }
    const graphics::UVRect part = texture->GetSurfaceRect();
    const graphics::CSurface* surface = texture->GetSurface();
    const float sw = surface ? float(surface->GetWidth()) : float(texture->GetWidth());
    const float sh = surface ? float(surface->GetHeight()) : float(texture->GetHeight());
    const float x = part.u1 * sw, y = part.v1 * sh;
    const float width = (part.u2 - part.u1) * sw, height = (part.v2 - part.v1) * sh;
    // Integer division drops any remainder. For example, a part 130 px wide gives 32 px frames at
    // x, x+32, x+64 and x+96, and 2 px are never shown.
    const int frameWidth = int(width) / 4;
    for (int i = 0; i < 4; ++i) {
        boost::intrusive_ptr<CImageWidget> frame(new CImageWidget(image, WidgetId(), 0, 0));
        m_StateImages[i] = frame;
        // Frames take the button's size at creation; SetSize afterwards relies on the anchors.
        frame->SetSize(m_Size.x, m_Size.y);
        frame->SetAnchors(kAllAnchors);
        frame->GetImage().SetSourceRect(misc::Rect<int>(int(x) + i * frameWidth, int(y), frameWidth, int(height)));
        frame->GetImage().SetFlags(frame->GetImage().GetFlags() | graphics::CImage::FlagBoxImage |
                                   graphics::CImage::FlagIntDest);
        // Frames stay hidden until ShowStateImages picks which ones to show.
        frame->AddFlags(FlagHidden);
    }
    // The normal frame ends up in front, the disabled one behind.
    for (int i = 3; i >= 0; --i)
        AddWidget(m_StateImages[i]);
    return true;
}

// Records the pair that DoUpdate blends, then reverses the clock. DoUpdate treats a negative K as
// the direction in which the target frame replaces the rest frame.
void CButtonWidget::ShowStateImages(int rest, int target)
{
    m_RestImage = rest;
    m_TargetImage = target;
    if (core::CTimer* clock = m_FadeTimer.Get())
        clock->SetK(-1.f);
    for (int i = 0; i < 4; ++i) {
        CImageWidget* frame = m_StateImages[i].get();
        if (!frame)
            continue;
        // Each frame is reset to full alpha, so a previous fade leaves no half-transparent frame
        // behind.
        frame->SetColor(WithAlpha(frame->GetColor(), 255));
        if (i == rest || i == target)
            frame->RemFlags(FlagHidden);
        else
            frame->AddFlags(FlagHidden);
    }
    // The label jumps to the rest color at once; DoUpdate then blends it.
    if (m_Label && rest >= 0 && rest < 4)
        m_Label->SetColor(m_LabelColors[rest]);
}

void CButtonWidget::DoUpdate()
{
    // Does nothing when rest equals target, which is how DisableButton freezes the frames, or when
    // either index is out of range.
    if (m_RestImage == m_TargetImage || !GetStateImage(m_RestImage) || !GetStateImage(m_TargetImage))
        return;
    core::CTimer* clock = m_FadeTimer.Get();
    const float k = clock ? clock->GetK() : -1.f;
    const graphics::Color& restLabel = m_LabelColors[m_RestImage];
    const graphics::Color& targetLabel = m_LabelColors[m_TargetImage];
    CImageWidget* restFrame = m_StateImages[m_RestImage].get();
    graphics::Color restColor = restFrame->GetColor();
    graphics::Color labelColor;
    if (m_FadeTime != 0.f) {
        // The clock time is clamped into 0..m_FadeTime and written back, so the timer never drifts
        // past either end of the fade.
        int time = clock ? clock->GetTime() : 0;
        if (time < 0)
            time = 0;
        else if (float(time) > m_FadeTime)
            time = int(m_FadeTime);
        if (clock)
            clock->SetTime(time);
        // d is 1 when the rest frame is fully shown. For example, with fade time 200 and time 50,
        // d = 0.25: the rest alpha is 63, and the label sits 75% of the way from the rest color to
        // the target color.
        const float d = float(time) / m_FadeTime;
        restColor.Alpha = int16_t(int(d * 255.f));
        restColor.Clamp();
        auto mix = [d](int16_t from, int16_t to) { return int16_t(int(float(from) + float(to - from) * (1.f - d))); };
        labelColor = graphics::Color(mix(restLabel.Alpha, targetLabel.Alpha), mix(restLabel.Red, targetLabel.Red),
                                     mix(restLabel.Green, targetLabel.Green), mix(restLabel.Blue, targetLabel.Blue));
        labelColor.Clamp();
    } else {
        // With no fade time there is no blend: a negative K shows the target frame and its label
        // color at once, and otherwise the rest frame and its color.
        restColor.Alpha = k < 0.f ? 0 : 255;
        labelColor = k < 0.f ? targetLabel : restLabel;
    }
    restFrame->SetColor(restColor);
    CImageWidget* targetFrame = m_StateImages[m_TargetImage].get();
    // The target frame stays opaque under the fading rest frame and is hidden only once the rest
    // frame is fully opaque.
    targetFrame->SetColor(WithAlpha(targetFrame->GetColor(), restColor.Alpha == 255 ? 0 : 255));
    if (m_Label)
        m_Label->SetColor(labelColor);
}

bool CButtonWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    CWidget::OnMouseMove(pos, modifiers, pass);
    if (m_State == StateDisabled)
        return false;
    core::CTimer* clock = m_FadeTimer.Get();
    // A broadcast move outside the button drops the hover, but a press is kept while the pointer
    // is outside, so releasing back over the button still counts. "lost_over" is sent only if the
    // button was over.
    if (pass && !HitTest(pos)) {
        if (m_State != StatePressed) {
            const bool wasOver = m_State == StateOver;
            m_State = StateNormal;
            if (wasOver && m_Parent)
                m_Parent->OnChildAction("lost_over", this);
        }
        // Turns the fade back toward the rest frame.
        if (clock)
            clock->SetK(1.f);
        return false;
    }
    CCursor::Instance().SetCursor(CCursor::CursorHand);
    if (clock)
        clock->SetK(-1.f);
    // The over sound and "overed" fire once, on entry, and not again while pressed.
    if (m_State != StateOver && m_State != StatePressed) {
        PlaySound(m_SoundOnOver);
        m_State = StateOver;
        if (m_Parent)
            m_Parent->OnChildAction("overed", this);
    }
    return true;
}

bool CButtonWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    CWidget::OnMouseDown(pos, button, modifiers, pass);
    // Only the hit-tested delivery presses; a broadcast copy of the same click is ignored.
    if (m_State == StateDisabled || pass)
        return false;
    m_State = StatePressed;
    // While pressed, the over frame rests and the pressed frame is the target.
    ShowStateImages(StateOver, StatePressed);
    return true;
}

bool CButtonWidget::OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    // A double click acts as a left press, so the second click of a fast pair still presses the
    // button.
    return OnMouseDown(pos, LeftButton, modifiers, pass);
}

bool CButtonWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // Both deliveries of a release run this method. Only the direct one returns true, and the
    // pressed handler fires only when the release lands on a button pressed earlier.
    CWidget::OnMouseUp(pos, button, modifiers, pass);
    const bool hit = HitTest(pos);
    if (m_State == StateDisabled) {
        // A release over the button arrives in both passes: one sound, from the hit-tested one.
        if (hit && !pass)
            PlaySound(m_SoundOnDisabledPress);
        return false;
    }
    const bool wasPressed = m_State == StatePressed;
    // Restores the normal/over pair that the press replaced.
    if (wasPressed)
        ShowStateImages(StateNormal, StateOver);
    m_State = hit ? StateOver : StateNormal;
    if (hit && wasPressed) {
        // The handler may drop the last outside reference to the button.
        const boost::intrusive_ptr<CButtonWidget> self(this);
        OnButtonPressed();
    }
    return !pass;
}

// Overrides that do not call this method lose the press sound and the parent's "pressed" notice.
void CButtonWidget::OnButtonPressed()
{
    PlaySound(m_SoundOnPress);
    if (m_Parent)
        m_Parent->OnChildAction("pressed", this);
}

void CButtonWidget::DisableButton(bool disable)
{
    const int state = disable ? StateDisabled : StateNormal;
    // Does nothing when the requested state is already the current one.
    if (state == m_State)
        return;
    m_State = state;
    if (!disable) {
        ShowStateImages(StateNormal, StateOver);
        return;
    }
    // Making rest equal target stops DoUpdate, so the frame alphas stay as they were and only the
    // disabled frame is shown.
    m_RestImage = m_TargetImage;
    for (int i = 0; i < 4; ++i)
        if (m_StateImages[i]) {
            if (i == StateDisabled)
                m_StateImages[i]->RemFlags(FlagHidden);
            else
                m_StateImages[i]->AddFlags(FlagHidden);
        }
    if (m_Label)
        m_Label->SetColor(m_LabelColors[StateDisabled]);
}

bool CButtonWidget::HitTest(const misc::Vector<int>& pos) const
{
    // The base rectangle test runs first. With m_UseAlpha set, the normal frame's texture alpha at
    // pos decides the hit, at the image's animation time when it has a timer.
    if (!CWidget::HitTest(pos))
        return false;
    if (!m_UseAlpha)
        return true;
    // Without frames there is no image to ask: nothing is opaque.
    const CImageWidget* normal = m_StateImages[StateNormal].get();
    if (!normal)
        return false;
    const graphics::CImage& image = normal->GetImage();
    return core::TextureAlphaHit(image.GetTexture(), float(pos.x), float(pos.y), image.HasTimer() ? image.GetTime() : 0);
}

misc::Vector<float> CButtonWidget::GetPreferredSize() const
{
    // Uses the same rule as the constructor, but with the label's preferred size instead of its
    // current size.
    misc::Vector<float> size = m_Label ? m_Label->GetPreferredSize() : misc::Vector<float>();
    if (const CImageWidget* normal = m_StateImages[StateNormal].get()) {
        const misc::Vector<int> t = normal->GetImage().GetTextureSize();
        size.x = std::max(size.x, float(t.x / 4));
        size.y = std::max(size.y, float(t.y));
    }
    return size;
}

void CButtonWidget::SetSize(float w, float h)
{
    CWidget::SetSize(w, h);
    const CImageWidget* normal = m_StateImages[StateNormal].get();
    // With a zero step on both axes, or no frames, the size is left as given.
    if ((m_TileStep.x == 0 && m_TileStep.y == 0) || !normal)
        return;
    // The border is a third of the frame texture size, and the middle part is rounded up to whole
    // tile steps. For example, a 60-wide texture gives a border of 20; a width of 130 leaves a
    // middle of 90, which a step of 16 raises to 96, for a width of 136.
    const misc::Vector<int> border = normal->GetImage().GetTextureSize() / 3;
    misc::Vector<int> inner(int(m_Size.x - float(2 * border.x)), int(m_Size.y - float(2 * border.y)));
    bool rounded = false;
    auto round = [&rounded](int& length, int step) {
        if (step != 0 && length % step != 0) {
            length = (length / step + 1) * step;
            rounded = true;
        }
    };
    round(inner.x, m_TileStep.x);
    round(inner.y, m_TileStep.y);
    if (rounded)
        SetSize(float(inner.x + 2 * border.x), float(inner.y + 2 * border.y));
}

void CButtonWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // Every value below is read from the template the node names; only "text", "disabled" and
    // "use_alpha" come from the node itself.
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("button_template", "id", node.GetValue("button_template"), false);
    style.ReadValue("tile_step_x", m_TileStep.x);
    style.ReadValue("tile_step_y", m_TileStep.y);
    style.ReadValue("image_fade_time", m_FadeTime);
    ReadWidgetSound(style, "sound_on_press", m_SoundOnPress);
    ReadWidgetSound(style, "sound_on_over", m_SoundOnOver);
    ReadWidgetSound(style, "sound_on_disabled_press", m_SoundOnDisabledPress);
    // If the template image has no texture, the old frames stay in place.
    CreateStateImages(graphics::CImage(style.GetValue("image").c_str()));
    // A label_template replaces the label; without one, the label from the constructor is kept.
    if (!style.GetValue("label_template").empty()) {
        if (m_Label)
            RemoveWidget(m_Label.get());
        m_Label.reset(new CLabelWidget());
        m_Label->Load(style, templates);
        m_Label->SetAnchors(kAllAnchors);
        m_Label->SetText(misc::AnsiToWide(node.GetValue("text")));
        m_Label->ResizeToFitText(true);
    }
    const misc::Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.x, preferred.y);
    if (m_Label) {
        m_Label->SetSize(m_Size.x, m_Size.y);
        // A label passed to the constructor is already a child, so it is added only when it is
        // new.
        if (m_Label->GetParentWidget() != this)
            AddWidget(m_Label);
    }
    style.ReadValue("color_normal", m_LabelColors[StateNormal]);
    style.ReadValue("color_over", m_LabelColors[StateOver]);
    style.ReadValue("color_pressed", m_LabelColors[StatePressed]);
    style.ReadValue("color_disabled", m_LabelColors[StateDisabled]);
    // Shown after the colors are read, so the label starts with the template's normal color.
    ShowStateImages(StateNormal, StateOver);
    // Starting at full time with a positive K, the rest frame is fully opaque (d = 1).
    if (core::CTimer* clock = m_FadeTimer.Get()) {
        clock->SetK(1.f);
        clock->SetTime(int(m_FadeTime));
    }
    m_State = 4; // no state: the DisableButton below always applies
    bool disabled = false;
    node.ReadValue("disabled", disabled);
    DisableButton(disabled);
    style.ReadValue("use_alpha", m_UseAlpha);
    // The node's value overrides the template's.
    node.ReadValue("use_alpha", m_UseAlpha);
    CWidget::Load(node, templates);
}

} // namespace qz::gui
