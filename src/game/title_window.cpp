/*
 * Loads its clip by name when the window opens, sets its position to the centre of its design
 * rectangle and plays it. Update and draw pass to the clip only after a load succeeded, and
 * closing stops its sounds.
 */
#include "game/title_window.h"

#include "diag/log.h"
#include "misc/anim/clip.h"

namespace game {

// The clip object exists from construction, so the members never see it null; the load waits for
// OnOpen.
CTitleWindow::CTitleWindow(const char* clipName) : m_Name(clipName), m_Clip(std::make_unique<qz::misc::anim::CClip>()) {}

CTitleWindow::~CTitleWindow() = default;

void CTitleWindow::OnOpen()
{
    m_Loaded = m_Clip->Load(m_Name);
    if (!m_Loaded) {
        qz::diag::CLog::Instance().Write("app", qz::diag::LogError, "title clip '%s' not found", m_Name.c_str());
        return;
    }
    // The clip's design rectangle is drawn where it is described.
    const qz::misc::Rect<float>& r = m_Clip->GetRect();
    m_Clip->SetPos({r.x + r.width / 2.f, r.y + r.height / 2.f});
    m_Clip->Play();
    qz::diag::CLog::Instance().Write("app", qz::diag::LogInfo, "title clip '%s' playing", m_Name.c_str());
}

bool CTitleWindow::OnClose()
{
    m_Clip->StopAllSounds();
    return true;
}

void CTitleWindow::DoUpdate()
{
    if (m_Loaded)
        m_Clip->Update();
}

void CTitleWindow::DoDraw(qz::graphics::CRenderer* renderer)
{
    if (m_Loaded && renderer)
        m_Clip->Draw(*renderer);
}

} // namespace game
