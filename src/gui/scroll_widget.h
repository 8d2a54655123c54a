/*
 * Declares the scroll bar. Its range state is m_MaxValue of at least 1, m_PageSize within [1,
 * m_MaxValue], and m_Value within [0, max - page] after each SetValue. The private Update helpers
 * recompute the thumb's length and position on the track from these values. Along and Across pick
 * the coordinate on or across the bar's axis, so one code path serves both orientations.
 */
#pragma once
#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/widget.h"

namespace qz::gui {

class CButtonWidget;
class CImageWidget;

// The scroll bar: a track with a draggable thumb and two arrow buttons, vertical or horizontal,
// holding one value between 0 and the maximum less the page. Every SetValue is reported to the
// parent as "value_changed".
class CScrollWidget : public CWidget {
public:
    CScrollWidget(const graphics::CImage& back, const graphics::CImage& thumb, const graphics::CImage& top,
                  const graphics::CImage& bottom, bool vertical, const WidgetId& id, int layer,
                  uint32_t broadcastMask);
    ~CScrollWidget() override;

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void OnValueChanged();

    void SetValue(float value);
    float GetValue() const { return m_Value; }
    void SetMaxValue(float value);
    float GetMaxValue() const { return m_MaxValue; }
    void SetPageSize(float value);
    float GetPageSize() const { return m_PageSize; }
    // The amount the top and bottom arrow buttons take off or add to the value.
    void SetButtonValue(float value) { m_ButtonValue = value; }
    float GetButtonValue() const { return m_ButtonValue; }
    // The value moved per wheel step; positive wheel steps lower the value.
    void SetMouseWheelK(float value) { m_MouseWheelK = value; }
    float GetMouseWheelK() const { return m_MouseWheelK; }
    bool IsVertical() const { return m_Vertical; }

    CButtonWidget* GetThumb() const { return m_Thumb.get(); }
    CButtonWidget* GetTopButton() const { return m_TopButton.get(); }
    CButtonWidget* GetBottomButton() const { return m_BottomButton.get(); }
    CImageWidget* GetBack() const { return m_Back.get(); }
    // Whether the point (bar coordinates) lies strictly inside the track.
    bool IsOnTrack(const misc::Vector<int>& pos) const;

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    // Places the four children with a track of the given length between the buttons, then adds
    // them as children.
    void LayOutChildren(float trackLength);
    void UpdateThumbSize();
    void UpdateThumbPos();
    // Reads y on a vertical bar and x on a horizontal one.
    float Along(const misc::Vector<float>& v) const { return m_Vertical ? v.y : v.x; }
    float Across(const misc::Vector<float>& v) const { return m_Vertical ? v.x : v.y; }
    float TrackLength() const;

    boost::intrusive_ptr<CButtonWidget> m_Thumb;
    boost::intrusive_ptr<CButtonWidget> m_TopButton;
    boost::intrusive_ptr<CButtonWidget> m_BottomButton;
    boost::intrusive_ptr<CImageWidget> m_Back;
    // The pointer's position along the axis minus the thumb's start, taken when a drag begins, so
    // the thumb keeps its grip point while it moves.
    float m_DragOffset = 0.f;
    float m_Value = 0.f;
    float m_MaxValue = 1.f;
    float m_PageSize = 1.f;
    float m_ButtonValue = 1.f;
    float m_MouseWheelK = 1.f;
    bool m_Vertical;
    StringA88 m_SoundOnDragAndDrop;
    StringA88 m_SoundOnButtonPress;
    StringA88 m_SoundOnSetValue;
};

using ScrollWidgetPtr = boost::intrusive_ptr<CScrollWidget>;

CWidget* CreateScrollWidget();

} // namespace qz::gui
