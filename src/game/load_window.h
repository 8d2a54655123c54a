#pragma once
#include "core/timer_wrapper.h"
#include "gui/window.h"

namespace qz::gui {
class CClipWidget;
}

namespace game {

class CBranch;

// The first main window. It plays the logo sequence, then runs the application's load step and
// shows its own content: a progress clip ("loading_progress") driven by the load and then faded
// out, and a story clip ("loading_story"). It hands over to the scripts (`CApp::StartGame`) once,
// when the story has played, at once when waiting is skipped (input record or playback), or on a
// click after the fade when a profile exists.
class CLoadWindow : public qz::gui::CWindow {
public:
    explicit CLoadWindow(bool skipWaiting);
    ~CLoadWindow() override;

    void Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates) override;
    bool OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass) override;

    bool IsSkipWaiting() const { return m_SkipWaiting; }
    bool HasLoaded() const { return m_LoadStarted; }
    bool IsFinished() const { return m_Finished; }
    CBranch* GetBranch() const { return m_Branch; }
    int GetProgressLength() const { return m_ProgressLength; }
    float GetStoryLength() const { return m_StoryLength; }
    qz::gui::CClipWidget* GetProgressClipWidget() const { return m_ProgressClipWidget; }

protected:
    void DoUpdate() override;

private:
    void StartLoad();
    void Finish();

    CBranch* m_Branch = nullptr;
    bool m_Finished = false;
    bool m_LoadStarted = false;
    bool m_SkipWaiting;
    qz::gui::CClipWidget* m_ProgressClipWidget = nullptr;
    int m_ProgressLength = 0;
    float m_StoryLength = 0.f;
    float m_FadeStart = -1.f;
    bool m_ProgressFaded = false;
    qz::core::CTimerWrapper m_Timer;
    bool m_ReplayStarted = false;
};

} // namespace game
