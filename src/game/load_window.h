#pragma once
#include "gui/window.h"

namespace game {

// The loading window: the first main window; its first update loads the game.
class CLoadWindow : public qz::gui::CWindow {
public:
    explicit CLoadWindow(bool replaying) : m_Replaying(replaying) {}

    bool IsReplaying() const { return m_Replaying; }
    bool HasLoaded() const { return m_Loaded; }

protected:
    void DoUpdate() override;

private:
    bool m_Replaying;
    bool m_Loaded = false;
};

} // namespace game
