#pragma once
#include <boost/intrusive_ptr.hpp>

#include "misc/ref_counted_obj.h"

namespace qz::graphics {
class CRenderer;
}

namespace qz::gui {

class CBaseWidget;

// A time-driven modifier attached to one widget. It ends by setting its dead flag; the widget
// drops it at its next Update (until then its drawing hooks are still called).
class CEffect : public misc::CRefCountedObj {
public:
    CEffect() = default;
    ~CEffect() override = default;

    virtual void InitWidget(CBaseWidget& widget) {}
    virtual void UpdateWidget(CBaseWidget& widget) {}
    // Under the widget's content, after its transform, colour and clip are set.
    virtual bool Draw(CBaseWidget& widget, graphics::CRenderer* renderer) { return m_Dead; }
    // Over the widget's content and children.
    virtual bool DrawOver(CBaseWidget& widget, graphics::CRenderer* renderer) { return m_Dead; }

    bool IsDead() const { return m_Dead; }
    void SetDead(bool dead) { m_Dead = dead; }

protected:
    bool m_Dead = false;
};

using EffectPtr = boost::intrusive_ptr<CEffect>;

} // namespace qz::gui
