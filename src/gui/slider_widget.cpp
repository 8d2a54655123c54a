/*
 * Drives a horizontal slider made of a track image stretched over the widget and a thumb image
 * moved along it. The value in [0, 1] maps to the thumb's left edge: the left inset plus the value
 * times the free run, where the free run is the width less both insets and the thumb's width.
 * SetValueFromPos maps a pointer x back to a value with the thumb centred on the pointer. A press
 * on the thumb starts a drag that mouse moves follow and the release ends; a press elsewhere on
 * the track band jumps there at once.
 */
#include "gui/slider_widget.h"

#include <algorithm>

#include "core/settings_group.h"
#include "gui/image_widget.h"
#include "gui/widget_sound.h"

namespace qz::gui {

namespace {

misc::Vector<float> TextureSize(const CImageWidget* w)
{
    if (!w)
        return {0.f, 0.f};
    const misc::Vector<int> t = w->GetImage().GetTextureSize();
    return {float(t.x), float(t.y)};
}

bool Inside(float x, float y, float w, float h, const misc::Vector<int>& p)
{
    // A half-open box: the left and top edges count as inside, the right and bottom ones don't.
    return x <= float(p.x) && float(p.x) < x + w && y <= float(p.y) && float(p.y) < y + h;
}

} // namespace

CWidget* CreateSliderWidget()
{
    return new CSliderWidget(graphics::CImage(), graphics::CImage(), WidgetId(), 0, 0);
}

CSliderWidget::CSliderWidget(const graphics::CImage& slider, const graphics::CImage& thumb, const WidgetId& id,
                             int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_ThumbImage(new CImageWidget(thumb, WidgetId(), 0, 0)),
      m_SliderImage(new CImageWidget(slider, WidgetId(), 0, 0))
{
    // The track stretches with the slider on all sides, while UpdateThumb places the thumb.
    m_SliderImage->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    const misc::Vector<float> t = TextureSize(m_SliderImage.get());
    // The width comes from the track texture; SetSize ignores the height given and uses the
    // preferred one.
    SetSize(t.x, t.y);
    PlaceParts();
    AddWidget(m_SliderImage);
    AddWidget(m_ThumbImage);
    UpdateThumb();
}

CSliderWidget::~CSliderWidget()
{
    m_ThumbImage = nullptr;
    m_SliderImage = nullptr;
}

// The thumb centred across the track, the track centred in the slider's height.
void CSliderWidget::PlaceParts()
{
    const float H = m_Size.y;
    m_ThumbImage->SetOffset(0.f, (H - m_ThumbImage->GetSize().y) / 2.f);
    m_ThumbImage->SetAnchors(AnchorLeft | AnchorTop);
    graphics::CImage& thumb = m_ThumbImage->GetImage();
    thumb.SetFlags(thumb.GetFlags() | graphics::CImage::FlagIntDest);
    graphics::CImage& track = m_SliderImage->GetImage();
    track.SetFlags(track.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    m_SliderImage->SetOffset(0.f, (H - m_SliderImage->GetSize().y) / 2.f);
}

float CSliderWidget::FreeRun() const
{
    const float thumb = m_ThumbImage ? m_ThumbImage->GetSize().x : 0.f;
    // For example, width 200, insets 10 and 10 and a 20-wide thumb leave a run of 160, so value
    // 0.25 puts the thumb at 10 + 40 = 50.
    return m_Size.x - m_Insets.left - m_Insets.right - thumb;
}

void CSliderWidget::UpdateThumb()
{
    if (m_ThumbImage)
        m_ThumbImage->SetOffset(m_Insets.left + FreeRun() * m_Value, m_ThumbImage->GetOffset().y);
}

void CSliderWidget::SetValue(float value, bool notify)
{
    m_Value = std::clamp(value, 0.f, 1.f);
    UpdateThumb();
    // With notify false the thumb still moves, but the parent is not told.
    if (notify)
        OnValueChanged();
}

void CSliderWidget::OnValueChanged()
{
    if (m_Parent)
        m_Parent->OnChildAction("value_changed", this);
}

void CSliderWidget::SetValueFromPos(float x)
{
    const float F = FreeRun();
    const float thumb = m_ThumbImage ? m_ThumbImage->GetSize().x : 0.f;
    // A thumb wider than the run gives a negative one: the bounds come in either order.
    const float t = std::clamp(x - m_Insets.left - thumb / 2.f, std::min(0.f, F), std::max(0.f, F));
    // The pointer lands under the thumb's centre: in the 200-wide example, x = 100 gives t = 80
    // and value 0.5. A zero run gives 0 instead of dividing.
    SetValue(F == 0.f ? 0.f : t / F, true);
}

misc::Vector<float> CSliderWidget::GetPreferredSize() const
{
    const misc::Vector<float> track = TextureSize(m_SliderImage.get()), thumb = TextureSize(m_ThumbImage.get());
    // The height covers the taller of track and thumb: track 16 and thumb 24 give 24, and
    // PlaceParts then sets the track 4 below the top.
    return {track.x, std::max(track.y, thumb.y)};
}

void CSliderWidget::SetSize(float w, float)
{
    CWidget::SetSize(w, GetPreferredSize().y);
    UpdateThumb();
}

bool CSliderWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    CWidget::OnMouseDown(pos, button, modifiers, pass);
    // Held only when the slider is already counted, so releasing it can't delete a slider that has
    // no count.
    const boost::intrusive_ptr<CSliderWidget> hold(GetRefCount() > 0 ? this : nullptr);
    const misc::Vector<float> t = m_ThumbImage->GetOffset(), ts = m_ThumbImage->GetSize();
    // The thumb is tested first, so a press on it starts a drag without jumping. The track band
    // spans the full width but only the track's own height.
    if (Inside(t.x, t.y, ts.x, ts.y, pos)) {
        m_IsDragging = true;
    } else if (Inside(0.f, m_SliderImage->GetOffset().y, m_Size.x, m_SliderImage->GetSize().y, pos)) {
        SetValueFromPos(float(pos.x));
    } else {
        return false;
    }
    // Both a drag start and a jump play the sound.
    PlayWidgetSound(m_Sound);
    return true;
}

bool CSliderWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    CWidget::OnMouseMove(pos, modifiers, pass);
    if (!m_IsDragging)
        return false;
    SetValueFromPos(float(pos.x));
    return true;
}

bool CSliderWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    CWidget::OnMouseUp(pos, button, modifiers, pass);
    if (!m_IsDragging)
        return false;
    const boost::intrusive_ptr<CSliderWidget> hold(GetRefCount() > 0 ? this : nullptr);
    // The release position is applied once more before the drag ends; a release without a drag is
    // left to the base handler.
    SetValueFromPos(float(pos.x));
    PlayWidgetSound(m_Sound);
    m_IsDragging = false;
    return true;
}

void CSliderWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("slider_template", "id", node.GetValue("slider_template"), false);
    ReadWidgetSound(style, "sound", m_Sound);
    const core::CSettingsGroup& insets = style.GetNamedChild("insets");
    SetInsets(Insets<float>{insets.GetValue<float>("left"), insets.GetValue<float>("right"),
                            insets.GetValue<float>("top"), insets.GetValue<float>("bottom")});
    // Children built from the template replace the pointers held so far.
    m_SliderImage = new CImageWidget(WidgetId(style.GetValue("slider_image").c_str()), WidgetId(), 0, 0);
    m_SliderImage->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    // The new thumb first: the height taken from the images must see it, as the constructor's does.
    m_ThumbImage = new CImageWidget(WidgetId(style.GetValue("thumb_image").c_str()), WidgetId(), 0, 0);
    const misc::Vector<float> t = TextureSize(m_SliderImage.get());
    SetSize(t.x, t.y);
    PlaceParts();
    AddWidget(m_SliderImage);
    AddWidget(m_ThumbImage);
    // The loaded value is reported to the parent.
    SetValue(node.GetValue<float>("value"), true);
    UpdateThumb();
    CWidget::Load(node, templates);
}

} // namespace qz::gui
