/*
 * The first main window: an on-top branch plays first, then the application load runs once with
 * the clock paused. After the load the clips restart, the progress clip follows the load and
 * fades, and the story clip sets how long the window waits. DoUpdate drives every step, and Finish
 * hands over to CApp::StartGame once.
 */
#include "game/load_window.h"

#include <algorithm>

#include <boost/intrusive_ptr.hpp>

#include "app/application.h"
#include "core/time_manager.h"
#include "core/timer.h"
#include "diag/log.h"
#include "game/app.h"
#include "game/branch.h"
#include "game/profile_manager.h"
#include "gui/clip_widget.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"
#include "misc/math.h"
#include "misc/string_conversion.h"
#include "replay/playback.h"
#include "replay/record.h"

namespace game {

namespace {

// The longest period among the clip's objects that play once; -1 without one.
int LongestPlayOncePeriod(const qz::misc::anim::CClip& clip)
{
    int longest = -1;
    qz::misc::anim::CClip::ConstObjectIterator it;
    // Null objects are skipped.
    for (clip.EnumObjects(it); !it.IsEnd(); it.Next()) {
        const qz::misc::anim::CClipObject* object = it.Get();
        if (object && object->GetAnimationType() == 0)
            longest = std::max(longest, object->GetPeriodTime());
    }
    return longest;
}

// Recording and playback start with the window's first frame, so that a replay meets the logos
// and everything after them on the clock it was recorded on.
void StartReplay()
{
    auto* app = dynamic_cast<CApp*>(qz::core::g_Application);
    // Without a CApp, nothing is recorded or played back.
    if (!app)
        return;
    if (app->GetState() == CApp::StateRecord) {
        qz::replay::CRecord::Instance().Start();
    } else if (app->GetState() == CApp::StatePlayback) {
        // A replay file that does not load leaves playback unstarted, with only a log line.
        if (qz::replay::CPlayback::Instance().LoadEvents(qz::misc::Utf8ToWide(app->GetReplayFile())))
            qz::replay::CPlayback::Instance().Start();
        else
            qz::diag::CLog::Instance().Write("app", qz::diag::LogError, "replay file %s not loaded",
                                             app->GetReplayFile().c_str());
    }
}

} // namespace

CLoadWindow::CLoadWindow(bool skipWaiting)
    : m_SkipWaiting(skipWaiting), m_Timer(qz::core::CTimeManager::Instance().AttachTimer())
{
    const boost::intrusive_ptr<CBranch> branch(new CBranch);
    branch->SetLayer(qz::gui::CWidget::LayerAlwaysOnTop);
    // The window holds the branch through its widget list; the raw pointer is only for reading its
    // state.
    m_Branch = branch.get();
    AddWidget(branch);
}

CLoadWindow::~CLoadWindow() = default;

void CLoadWindow::Load(const qz::core::CSettingsGroup& node, const qz::core::CSettingsGroup& templates)
{
    qz::gui::CWindow::Load(node, templates);
    // Hidden while the logos run; the sequence draws itself in its own colours. The clips, which
    // start as they join the window, wait with their sounds until the content is shown.
    SetColor(qz::graphics::Color(0u));
    for (const auto& child : GetWidgetList())
        if (auto* clipWidget = dynamic_cast<qz::gui::CClipWidget*>(child.get()))
            clipWidget->GetClip().Stop();
}

void CLoadWindow::DoUpdate()
{
    if (!m_ReplayStarted) {
        // Set before the call, so record or playback starts on the first update only.
        m_ReplayStarted = true;
        StartReplay();
    }
    qz::gui::CWindow::DoUpdate();
    // The load starts once, as soon as the branch has finished, or at once when there is no
    // branch.
    if ((!m_Branch || m_Branch->IsFinished()) && !m_LoadStarted)
        StartLoad();
    if (m_ProgressClipWidget) {
        const float progress = qz::core::g_Application ? qz::core::g_Application->GetLoadProgress() : 1.f;
        // For example, progress 0.5 with a progress length of 2000 sets the clip to 1000.
        m_ProgressClipWidget->GetClip().SetTime(qz::misc::TruncateToInt(progress * float(m_ProgressLength)));
    }
    // Nothing is timed until the application runs, and nothing after Finish.
    if (m_Finished || !qz::core::g_Application ||
        qz::core::g_Application->GetAppState() != qz::core::CApplication::StateRunning)
        return;
    const float t = m_Timer.Get() ? float(m_Timer->GetTime()) : 0.f;
    // Without a loading_story clip the story length stays 0, so the first running update finishes.
    if (m_StoryLength <= t || m_SkipWaiting) {
        Finish();
        return;
    }
    if (m_ProgressClipWidget) {
        if (m_FadeStart < 0.f)
            m_FadeStart = t;
        // Falls by 255 over 1000 timer units: 500 units in gives 255 - 127 = 128, and 1000 or more
        // gives 0 and marks the fade done.
        int alpha = 255 - qz::misc::TruncateToInt((t - m_FadeStart) * 255.f / 1000.f);
        if (alpha <= 0) {
            alpha = 0;
            m_ProgressFaded = true;
        }
        qz::graphics::Color color = m_ProgressClipWidget->GetColor();
        color.Alpha = int16_t(alpha);
        m_ProgressClipWidget->SetColor(color);
    }
}

void CLoadWindow::StartLoad()
{
    m_LoadStarted = true;
    if (qz::core::g_Application) {
        // The load's own duration is not the player's time: a replay's next event comes as long
        // after the load as it was recorded.
        qz::core::CTimeManager::Instance().Pause(true);
        qz::core::g_Application->Load();
        qz::core::CTimeManager::Instance().Pause(false);
    }
    SetColor(qz::graphics::Color(0xFFFFFFFFu));
    for (const auto& child : GetWidgetList()) {
        auto* clipWidget = dynamic_cast<qz::gui::CClipWidget*>(child.get());
        if (!clipWidget)
            continue;
        qz::misc::anim::CClip& clip = clipWidget->GetClip();
        // Every clip restarts from time 0.
        clip.SetTime(0);
        clip.Stop();
        clip.Play();
        if (clipWidget->GetId().Equals(qz::gui::WidgetId("loading_progress"))) {
            m_ProgressClipWidget = clipWidget;
            m_ProgressLength = LongestPlayOncePeriod(clip);
            // Stopped again, so only DoUpdate sets its time, from the load progress.
            clip.Stop();
        }
        if (clipWidget->GetId().Equals(qz::gui::WidgetId("loading_story")))
            m_StoryLength = float(LongestPlayOncePeriod(clip));
    }
    if (m_Timer.Get())
        m_Timer->SetTime(0);
}

bool CLoadWindow::OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    // A click ends the wait only after the fade, when a profile exists and waiting is not skipped;
    // the click still reaches the window.
    if (m_ProgressFaded && g_ProfileManager::Instance().EnumProfiles() > 0 && !m_SkipWaiting)
        Finish();
    return qz::gui::CWindow::OnMouseDown(pos, button, modifiers, pass);
}

void CLoadWindow::Finish()
{
    // A second call does nothing, so StartGame runs once.
    if (m_Finished)
        return;
    m_Finished = true;
    if (auto* app = dynamic_cast<CApp*>(qz::core::g_Application))
        app->StartGame();
}

} // namespace game
