/*
 * Declares the four-state push button and its factory. The state constants double as indices into
 * the frame and label-color arrays, and m_RestImage and m_TargetImage select the pair of frames
 * that DoUpdate blends.
 */
#pragma once
#include <string>

#include "core/timer_wrapper.h"
#include "graphics/image.h"
#include "gui/widget.h"
#include "misc/color.h"
#include "misc/string.h"
#include "misc/vector.h"

namespace qz::gui {

class CImageWidget;
class CLabelWidget;

// The push button: one image strip cut into four frames (normal, over, pressed, disabled) that
// cross-fade on a clock, an optional caption, and sounds for over, press and a disabled press.
// Fires "overed", "lost_over" and "pressed" to its parent.
class CButtonWidget : public CWidget {
public:
    // The values index m_StateImages and m_LabelColors; Load also uses 4 briefly to mean no state.
    enum States : int { StateNormal = 0, StateOver = 1, StatePressed = 2, StateDisabled = 3 };

    CButtonWidget(const graphics::CImage& image, const boost::intrusive_ptr<CLabelWidget>& label, const WidgetId& id,
                  int layer, uint32_t broadcastMask);
    ~CButtonWidget() override;

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
    bool HitTest(const misc::Vector<int>& pos) const override;
    virtual void OnButtonPressed();

    void SetText(const std::u16string& text);
    std::u16string GetText() const;
    void SetLabelColor(States state, const graphics::Color& color);
    void DisableButton(bool disable);
    // Returns the raw value cast to States, so it can be 4 during Load.
    States GetButtonState() const { return States(m_State); }
    int GetButtonStateInt() const { return m_State; }
    bool CreateStateImages(const graphics::CImage& image);
    void ShowStateImages(int rest, int target);

    // For tests and derived widgets.
    CImageWidget* GetStateImage(int state) const;
    CLabelWidget* GetLabel() const { return m_Label.get(); }
    core::CTimer* GetFadeTimer() const { return m_FadeTimer.Get(); }
    float GetFadeTime() const { return m_FadeTime; }
    int GetRestImage() const { return m_RestImage; }
    int GetTargetImage() const { return m_TargetImage; }
    const misc::Vector<int>& GetTileStep() const { return m_TileStep; }
    bool GetUseAlpha() const { return m_UseAlpha; }

protected:
    void DoUpdate() override;
    void PlaySound(const StringA88& name) const;

    // Holds one of States, or 4 while Load runs.
    int m_State = StateNormal;
    boost::intrusive_ptr<CImageWidget> m_StateImages[4];
    boost::intrusive_ptr<CLabelWidget> m_Label;
    // All four start with the same packed value until SetLabelColor or Load changes them.
    graphics::Color m_LabelColors[4] = {graphics::Color(0xFFFFFFFFu), graphics::Color(0xFFFFFFFFu),
                                        graphics::Color(0xFFFFFFFFu), graphics::Color(0xFFFFFFFFu)};
    // Measured in the fade timer's time units; zero turns off blending, so DoUpdate switches
    // frames on the sign of K alone.
    float m_FadeTime = 0.f;
    core::CTimerWrapper m_FadeTimer;
    // Equal rest and target indices stop DoUpdate.
    int m_RestImage = 0;
    int m_TargetImage = 1;
    StringA88 m_SoundOnPress;
    StringA88 m_SoundOnOver;
    StringA88 m_SoundOnDisabledPress;
    // A zero step on an axis turns off size rounding on that axis.
    misc::Vector<int> m_TileStep;
    // When true, HitTest also requires an opaque pixel in the normal frame.
    bool m_UseAlpha = false;
};

CWidget* CreateButtonWidget();

} // namespace qz::gui
