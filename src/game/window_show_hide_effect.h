#pragma once
#include "gui/effect.h"
#include "misc/float_matrix.h"
#include "misc/vector.h"

namespace game {

// Scales its widget about its centre from "begin_scale" to "end_scale" of the `gui_effect` of the
// given id over "time" ms, starting "shift_time" ms after it is added; the widget stays disabled
// until the end.
class CWindowShowHideBaseEffect : public qz::gui::CEffect {
public:
    explicit CWindowShowHideBaseEffect(const char* effectId);

    void InitWidget(qz::gui::CBaseWidget& widget) override;
    void UpdateWidget(qz::gui::CBaseWidget& widget) override;

protected:
    qz::misc::Vector<float> m_BeginScale{1.f, 1.f};
    qz::misc::Vector<float> m_EndScale{1.f, 1.f};
    qz::misc::FloatMatrix m_SavedMatrix = qz::misc::MatrixIdentity();
    float m_StartTime = 0.f;
    float m_Duration = 0.f;
    qz::misc::Vector<float> m_Size;
    qz::misc::Vector<float> m_Offset;
};

// A window's show effect ("show_window_effect"): the scaling, a shadow that fades in and then
// stays, and the window's colour fading in from "begin_color".
class CWindowShowEffect : public CWindowShowHideBaseEffect {
public:
    CWindowShowEffect();
    void InitWidget(qz::gui::CBaseWidget& widget) override;
};

// A window's hide effect ("hide_window_effect"): the closing window goes on being drawn by a
// CDrawWindowWidget in its parent window, which scales, fades and then removes itself.
class CWindowHideEffect : public CWindowShowHideBaseEffect {
public:
    CWindowHideEffect();
    void InitWidget(qz::gui::CBaseWidget& widget) override;
    void UpdateWidget(qz::gui::CBaseWidget& widget) override;
};

// Marks every lasting shadow of the widget dead (a window that closes loses its shadow).
void KillWindowShadows(qz::gui::CBaseWidget& widget);

} // namespace game
