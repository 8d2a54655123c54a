/*
 * Declares the slider. m_Value stays in [0, 1] through SetValue's clamp, and m_IsDragging is true
 * from a press on the thumb until the next mouse release. The two image children are held by
 * reference-counted pointers that Load replaces.
 */
#pragma once
#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/widget.h"

namespace qz::gui {

class CImageWidget;

// A horizontal slider holding a value from 0 to 1: a track stretched over the width and a thumb
// that a press jumps or a drag moves. Reports "value_changed".
class CSliderWidget : public CWidget {
public:
    CSliderWidget(const graphics::CImage& slider, const graphics::CImage& thumb, const WidgetId& id, int layer,
                  uint32_t broadcastMask);
    ~CSliderWidget() override;

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    virtual void OnValueChanged();

    // notify decides whether the parent is told through OnValueChanged.
    void SetValue(float value, bool notify);
    float GetValue() const { return m_Value; }
    bool IsDragging() const { return m_IsDragging; }
    CImageWidget* GetThumbImage() const { return m_ThumbImage.get(); }
    CImageWidget* GetSliderImage() const { return m_SliderImage.get(); }

private:
    // The width the thumb can travel: the slider's width less both insets and the thumb's width.
    // It is negative when the thumb is wider than that.
    float FreeRun() const;
    void UpdateThumb();
    void SetValueFromPos(float x);
    void PlaceParts();

    float m_Value = 0.f;
    boost::intrusive_ptr<CImageWidget> m_ThumbImage;
    boost::intrusive_ptr<CImageWidget> m_SliderImage;
    bool m_IsDragging = false;
    StringA88 m_Sound;
};

CWidget* CreateSliderWidget();

} // namespace qz::gui
