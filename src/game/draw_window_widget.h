#pragma once
#include <boost/intrusive_ptr.hpp>

#include "gui/widget.h"

namespace qz::gui {
class CBaseWindow;
}

namespace game {

// Stands in a parent window for a window that has closed, so that its hide animation can go on:
// it takes the window's place (the window's own offset becomes (0, 0)) and draws the window
// under its own offset, matrix and colour, which its effects change.
class CDrawWindowWidget : public qz::gui::CWidget {
public:
    explicit CDrawWindowWidget(qz::gui::CBaseWindow* window);

    qz::gui::CBaseWindow* GetWindow() const { return m_Window.get(); }
    // Dropped by its parent: the window is let go, so a closed window (which may hold the effect
    // that holds this proxy) is freed.
    void ResetParentWidget() override;

protected:
    void DoDraw(qz::graphics::CRenderer* renderer) override;

private:
    boost::intrusive_ptr<qz::gui::CBaseWindow> m_Window;
};

} // namespace game
