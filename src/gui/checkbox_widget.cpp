/*
 * Implements a checkbox built from a label, a box image and a check mark centered on the box, plus
 * gray box and gray check images shown for the unspecified state. A radio group holds a list of
 * these checkboxes and checks one after unchecking the rest. The check mark fades on a timer that
 * starts paused: Check sets its direction, DoUpdate clamps its time to m_CheckTime and turns it
 * into the mark's alpha, and StartCheckClock unpauses it once. Parents receive "check_changed",
 * "overed", "lost_over" and "change_checked". Group Load builds one checkbox per child of
 * "buttons" and lays them out in columns.
 */
#include "gui/checkbox_widget.h"

#include <algorithm>

#include "core/settings_group.h"
#include "core/time_manager.h"
#include "core/timer.h"
#include "graphics/font_manager.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/widget_sound.h"
#include "misc/math.h"
#include "misc/poly.h"
#include "misc/string_conversion.h"

namespace qz::gui {

namespace {

boost::intrusive_ptr<CImageWidget> ImageFromId(const std::string& id)
{
    return new CImageWidget(WidgetId(id.c_str()), WidgetId(), 0, 0);
}

} // namespace

// Builds a checkbox with empty images, no font and no text, for Load to replace.
CWidget* CreateCheckboxWidget()
{
    return new CCheckboxWidget(graphics::CImage(), graphics::CImage(), nullptr, std::u16string(), WidgetId(), 0, 0);
}

CWidget* CreateRadioGroupWidget()
{
    // The group's captions and font are unused; Load supplies its buttons.
    return new CRadioButtonGroupWidget(std::u16string(), std::u16string(), nullptr, WidgetId(), 0, 0);
}

CCheckboxWidget::CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check, graphics::CFont* font,
                                 const std::u16string& text, const WidgetId& id, int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove),
      m_BoxImage(new CImageWidget(box, WidgetId(), 0, 0)),
      m_CheckImage(new CImageWidget(check, WidgetId(), 0, 0)),
      m_Label(new CLabelWidget(font, text, WidgetId(), 0, 0)),
      m_CheckTimer(core::CTimeManager::Instance().AttachTimer())
{
    // The mark's clock starts reversed and paused, so the alpha stays fixed until StartCheckClock.
    if (core::CTimer* clock = m_CheckTimer.Get()) {
        clock->SetK(-1.f);
        clock->Pause(true);
    }
    ArrangeParts();
    AddWidget(m_Label);
    AddWidget(m_BoxImage);
    AddWidget(m_CheckImage);
    // Hides the mark when there is no check time, and sends a "check_changed" notice.
    Check(false, true);
}

CCheckboxWidget::~CCheckboxWidget()
{
    m_Label = nullptr;
    m_GrayCheckImage = nullptr;
    m_GrayBoxImage = nullptr;
    m_CheckImage = nullptr;
    m_BoxImage = nullptr;
}

void CCheckboxWidget::ArrangeParts()
{
    // The label keeps its preferred width but takes the box's height. With text location 0 the
    // label comes first and the box follows it after the indent; otherwise the box sits at the
    // origin. For example, a 20x20 box, a 12x12 check, a 60-wide label and an indent of 5 put the
    // box at (65,0) and the check at (69,4), with a size of 85x20.
    const misc::Vector<float> B = m_BoxImage ? m_BoxImage->GetSize() : misc::Vector<float>();
    const misc::Vector<float> C = m_CheckImage ? m_CheckImage->GetSize() : misc::Vector<float>();
    misc::Vector<float> L;
    if (m_Label) {
        m_Label->SetSize(m_Label->GetPreferredSize().x, B.y);
        L = m_Label->GetSize();
    }
    misc::Vector<float> box;
    if (m_TextLoc == 0) {
        if (m_Label)
            m_Label->SetOffset(0.f, 0.f);
        box = {L.x + m_Indent, 0.f};
    } else {
        if (m_Label)
            m_Label->SetOffset(B.x + m_Indent, 0.f);
    }
    if (m_BoxImage)
        m_BoxImage->SetOffset(box.x, box.y);
    // Centers the check mark, and the gray mark with it, inside the box.
    const misc::Vector<float> check(box.x + (B.x - C.x) / 2.f, box.y + (B.y - C.y) / 2.f);
    if (m_CheckImage)
        m_CheckImage->SetOffset(check.x, check.y);
    if (m_GrayBoxImage)
        m_GrayBoxImage->SetOffset(box.x, box.y);
    if (m_GrayCheckImage)
        m_GrayCheckImage->SetOffset(check.x, check.y);
    SetSize(L.x + B.x + m_Indent, B.y);
}

misc::Vector<float> CCheckboxWidget::GetPreferredSize() const
{
    // Adds the box texture size to the label's current width; the indent is not counted.
    if (!m_BoxImage)
        return {0.f, 0.f};
    const misc::Vector<int> t = m_BoxImage->GetImage().GetTextureSize();
    const float label = m_Label ? m_Label->GetSize().x : 0.f;
    return {float(t.x) + label, float(t.y)};
}

void CCheckboxWidget::Check(bool checked, bool notify)
{
    // Each call first returns to the normal look: mark shown, gray parts hidden.
    if (m_CheckImage)
        m_CheckImage->RemFlags(FlagHidden);
    if (m_GrayCheckImage)
        m_GrayCheckImage->AddFlags(FlagHidden);
    if (m_GrayBoxImage)
        m_GrayBoxImage->AddFlags(FlagHidden);
    if (m_CheckImage) {
        // With a check time the mark stays visible and fades by direction. Coming from
        // Unspecified, the timer jumps to full time, so a check appears at once and an uncheck
        // fades out from full.
        if (m_CheckTime != 0) {
            if (core::CTimer* clock = m_CheckTimer.Get()) {
                clock->SetK(checked ? 1.f : -1.f);
                if (m_CheckState == Unspecified)
                    clock->SetTime(m_CheckTime);
            }
        } else if (!checked) {
            m_CheckImage->AddFlags(FlagHidden);
        }
    }
    m_CheckState = checked ? Checked : Unchecked;
    // Notifies even when the state did not change.
    if (notify)
        OnCheckChanged();
}

void CCheckboxWidget::SetUnspecifiedState()
{
    // Time 0 with a reversed clock keeps the mark's alpha at 0. No notice is sent.
    m_CheckState = Unspecified;
    if (m_CheckTime != 0)
        if (core::CTimer* clock = m_CheckTimer.Get()) {
            clock->SetK(-1.f);
            clock->SetTime(0);
        }
    if (m_CheckImage)
        m_CheckImage->AddFlags(FlagHidden);
    if (m_GrayCheckImage)
        m_GrayCheckImage->RemFlags(FlagHidden);
    if (m_GrayBoxImage)
        m_GrayBoxImage->RemFlags(FlagHidden);
}

void CCheckboxWidget::OnCheckChanged()
{
    if (m_Parent)
        m_Parent->OnChildAction("check_changed", this);
}

void CCheckboxWidget::SetTextLoc(int loc)
{
    // Only 0 (label first) and 1 (box first) are accepted; other values are ignored.
    if (loc != 0 && loc != 1)
        return;
    m_TextLoc = loc;
    ArrangeParts();
}

void CCheckboxWidget::SetIndent(float indent)
{
    m_Indent = indent;
    ArrangeParts();
}

void CCheckboxWidget::SetText(const std::u16string& text)
{
    if (m_Label)
        m_Label->SetText(text);
    ArrangeParts();
}

void CCheckboxWidget::StartCheckClock()
{
    // Only the first call unpauses the clock; later calls do nothing.
    if (m_ClockStarted)
        return;
    m_ClockStarted = true;
    if (core::CTimer* clock = m_CheckTimer.Get())
        clock->Pause(false);
}

void CCheckboxWidget::DoUpdate()
{
    core::CTimer* clock = m_CheckTimer.Get();
    if (m_CheckTime == 0 || !clock || !m_CheckImage)
        return;
    // The time is clamped into 0..m_CheckTime. For example, with a check time of 5 and time 2, the
    // alpha is 102.
    if (clock->GetTime() < 0)
        clock->SetTime(0);
    else if (clock->GetTime() > m_CheckTime)
        clock->SetTime(m_CheckTime);
    graphics::Color c = m_CheckImage->GetColor();
    c.Alpha = int16_t(misc::TruncateToInt(float(clock->GetTime()) / float(m_CheckTime) * 255.f));
    c.Clamp();
    m_CheckImage->SetColor(c);
}

bool CCheckboxWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    CWidget::OnMouseMove(pos, modifiers, pass);
    // The inside test uses local coordinates in [0,w)x[0,h), with the size truncated.
    const int w = misc::TruncateToInt(m_Size.x), h = misc::TruncateToInt(m_Size.y);
    const bool inside = pos.x >= 0 && pos.x < w && pos.y >= 0 && pos.y < h;
    if (pass && !inside) {
        // "lost_over" and "overed" each fire once per crossing of the edge.
        if (m_IsOvered == 1 && m_Parent)
            m_Parent->OnChildAction("lost_over", this);
        m_IsOvered = 0;
        return false;
    }
    if (m_IsOvered == 0) {
        m_IsOvered = 1;
        if (m_Parent)
            m_Parent->OnChildAction("overed", this);
    }
    return true;
}

bool CCheckboxWidget::OnMouseDown(const misc::Vector<int>&, int, int, bool pass)
{
    // Only the direct delivery toggles the box.
    if (pass)
        return false;
    // Keeps the checkbox alive through the parent's handler. An uncounted widget is not held,
    // because releasing a hold on a zero count would delete it.
    const boost::intrusive_ptr<CCheckboxWidget> hold(GetRefCount() > 0 ? this : nullptr);
    Check(!IsChecked(), true);
    PlayWidgetSound(m_SoundOnCheck);
    // The general sound plays first, then the sound for the new state.
    PlayWidgetSound(IsChecked() ? m_SoundOnCheckTrue : m_SoundOnCheckFalse);
    return true;
}

void CCheckboxWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    // Old parts are removed and purged before the new ones are built, so reloading does not stack
    // duplicate parts.
    for (CWidget* part : {static_cast<CWidget*>(m_Label.get()), static_cast<CWidget*>(m_BoxImage.get()),
                          static_cast<CWidget*>(m_CheckImage.get()), static_cast<CWidget*>(m_GrayCheckImage.get()),
                          static_cast<CWidget*>(m_GrayBoxImage.get())})
        RemoveWidget(part);
    PurgeDeadWidgets();
    const core::CSettingsGroup& style =
        templates.GetChildByAttribute("checkbox_template", "id", node.GetValue("checkbox_template"), false);
    m_BoxImage = ImageFromId(style.GetValue("box_image"));
    m_CheckImage = ImageFromId(style.GetValue("check_image"));
    m_GrayBoxImage = ImageFromId(style.GetValue("gray_box_image"));
    m_GrayCheckImage = ImageFromId(style.GetValue("gray_check_image"));
    style.ReadValue("indent", m_Indent);
    ReadWidgetSound(style, "sound_on_check", m_SoundOnCheck);
    ReadWidgetSound(style, "sound_on_check_true", m_SoundOnCheckTrue);
    ReadWidgetSound(style, "sound_on_check_false", m_SoundOnCheckFalse);
    m_Label = new CLabelWidget(core::CFontManager::Instance().GetItem(style.GetValue("font").c_str()),
                               misc::AnsiToWide(node.GetValue("text")), WidgetId(), 0, 0);
    m_Label->SetJustifications(JustifyLeft, JustifyCenterV);
    // Any other value, including none, keeps the current text location.
    const std::string& loc = style.GetValue("text_loc");
    if (loc == "left")
        m_TextLoc = 0;
    else if (loc == "right")
        m_TextLoc = 1;
    // Arranged before the parts are added to the tree.
    ArrangeParts();
    float checkTime = float(m_CheckTime);
    // A missing check_time keeps the current value, and the clock runs only for a nonzero time.
    if (style.ReadValue("check_time", checkTime))
        SetCheckTime(checkTime);
    if (m_CheckTime != 0)
        StartCheckClock();
    AddWidget(m_Label);
    AddWidget(m_BoxImage);
    AddWidget(m_CheckImage);
    AddWidget(m_GrayCheckImage);
    AddWidget(m_GrayBoxImage);
    // Checked only when the node's "checked" is exactly "true"; the parent is notified either way.
    Check(node.GetValue("checked") == "true", true);
    CWidget::Load(node, templates);
}

CRadioButtonGroupWidget::CRadioButtonGroupWidget(const std::u16string&, const std::u16string&, graphics::CFont*,
                                                 const WidgetId& id, int layer, uint32_t broadcastMask)
    : CWidget(id, layer, broadcastMask)
{
}

CRadioButtonGroupWidget::~CRadioButtonGroupWidget()
{
    m_Buttons.clear();
}

int CRadioButtonGroupWidget::GetChecked() const
{
    // Returns the index of the first checked box, or -1 when none is checked.
    int index = 0;
    for (const auto& box : m_Buttons) {
        if (box->IsChecked())
            return index;
        ++index;
    }
    return -1;
}

void CRadioButtonGroupWidget::Check(int index)
{
    // Keeps the group alive through the notices, using the same zero-count guard as the checkbox.
    const boost::intrusive_ptr<CRadioButtonGroupWidget> hold(GetRefCount() > 0 ? this : nullptr);
    for (const auto& box : m_Buttons)
        box->Check(false, true);
    // Every box is unchecked first, so an out-of-range index leaves none checked and sends no
    // "change_checked".
    if (index < 0 || size_t(index) >= m_Buttons.size())
        return;
    (*std::next(m_Buttons.begin(), index))->Check(true, true);
    OnChangeChecked();
}

void CRadioButtonGroupWidget::OnChangeChecked()
{
    if (m_Parent)
        m_Parent->OnChildAction("change_checked", this);
}

bool CRadioButtonGroupWidget::OnMouseDown(const misc::Vector<int>& pos, int, int, bool)
{
    for (const auto& box : m_Buttons) {
        // The first box whose polygon contains pos decides. Clicking a box that is already checked
        // returns false and changes nothing.
        if (!misc::IsContains(box->GetPoly(), pos))
            continue;
        if (box->IsChecked())
            return false;
        const boost::intrusive_ptr<CRadioButtonGroupWidget> hold(GetRefCount() > 0 ? this : nullptr);
        const boost::intrusive_ptr<CCheckboxWidget> winner = box;
        // Loops over a copy, so the notices that each Check sends cannot disturb the loop over
        // m_Buttons.
        for (const auto& other : std::list<boost::intrusive_ptr<CCheckboxWidget>>(m_Buttons))
            other->Check(false, true);
        winner->Check(true, true);
        OnChangeChecked();
        return true;
    }
    return false;
}

misc::Vector<float> CRadioButtonGroupWidget::GetPreferredSize() const
{
    // Returns the bottom-right extent of the buttons at their current offsets.
    misc::Vector<float> extent;
    for (const auto& box : m_Buttons) {
        extent.x = std::max(extent.x, box->GetOffset().x + box->GetSize().x);
        extent.y = std::max(extent.y, box->GetOffset().y + box->GetSize().y);
    }
    return extent;
}

void CRadioButtonGroupWidget::ArrangeButtons()
{
    const unsigned n = unsigned(m_Buttons.size()), k = unsigned(m_ColumnsCount);
    // Rows is n divided by k, rounded up. For example, 5 buttons in 2 columns give 3 rows: three
    // buttons in the first column and two in the second. Each new column starts 10 px past the
    // widest button of the previous column.
    const unsigned rows = n / k + (n % k != 0 ? 1u : 0u);
    float x = 0.f, y = 0.f, columnWidth = 0.f;
    misc::Vector<float> extent;
    unsigned counter = 0;
    for (const auto& box : m_Buttons) {
        if (counter == rows) {
            x += columnWidth + 10.f;
            y = 0.f;
            columnWidth = 0.f;
            counter = 0;
        }
        box->SetOffset(x, y);
        columnWidth = std::max(columnWidth, box->GetSize().x);
        extent.x = std::max(extent.x, x + box->GetSize().x);
        extent.y = std::max(extent.y, y + box->GetSize().y);
        y += box->GetSize().y;
        ++counter;
    }
    SetSize(extent.x, extent.y);
}

void CRadioButtonGroupWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& buttons = node.GetChild("buttons");
    int columns = 1;
    node.ReadValue("columns_count", columns);
    // Negative counts would make the unsigned rows per column huge.
    m_ColumnsCount = columns < 1 ? 1 : columns;
    for (const auto& box : m_Buttons)
        RemoveWidget(box.get());
    PurgeDeadWidgets();
    m_Buttons.clear();
    // Null children are skipped. Each checkbox loads from the group node, so they all share the
    // group's checkbox_template; the caption comes from the child.
    for (const auto& child : buttons.GetChildren()) {
        if (!child)
            continue;
        boost::intrusive_ptr<CCheckboxWidget> box(static_cast<CCheckboxWidget*>(CreateCheckboxWidget()));
        box->Load(node, templates);
        box->SetText(misc::AnsiToWide(child->GetValue("caption")));
        // Replaces any check_time from the template with 5.
        box->SetCheckTime(5.f);
        // Without this, a template without "check_time" would leave every mark invisible.
        box->StartCheckClock();
        AddWidget(box);
        m_Buttons.push_back(box);
    }
    // Starts with every box unchecked, and each one notifies the group.
    for (const auto& box : m_Buttons)
        box->Check(false, true);
    ArrangeButtons();
    CWidget::Load(node, templates);
}

} // namespace qz::gui
