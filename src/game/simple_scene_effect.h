#pragma once
#include "gui/effect.h"
#include "misc/float_matrix.h"
#include "misc/vector.h"

namespace game {

// Moves and scales its widget towards a point over `duration` ms: as the scale goes from `begin`
// to `end`, the widget's top-left corner moves from its own offset towards the target point (at
// scale 0 it is there). A target with both coordinates below -500 means the widget's own size.
class CSimpleSceneEffect : public qz::gui::CEffect {
public:
    CSimpleSceneEffect(float duration, const qz::misc::Vector<float>& target, const qz::misc::Vector<float>& beginScale,
                       const qz::misc::Vector<float>& endScale);

    void InitWidget(qz::gui::CBaseWidget& widget) override;
    void UpdateWidget(qz::gui::CBaseWidget& widget) override;

private:
    qz::misc::Vector<float> m_BeginScale;
    qz::misc::Vector<float> m_EndScale;
    qz::misc::FloatMatrix m_SavedMatrix = qz::misc::MatrixIdentity();
    float m_StartTime = 0.f;
    float m_Duration;
    qz::misc::Vector<float> m_Size;
    qz::misc::Vector<float> m_Offset;
    qz::misc::Vector<float> m_TargetPoint;
};

} // namespace game
