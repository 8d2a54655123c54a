#include "game/load_window.h"

#include <boost/intrusive_ptr.hpp>

#include "core/application.h"
#include "game/title_window.h"
#include "misc/anim/clips_loader.h"

namespace game {

void CLoadWindow::DoUpdate()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    if (!qz::core::g_Application)
        return;
    qz::core::g_Application->Load();
    // Until the scripts open the game's own windows, a game with a title clip shows it.
    if (!qz::core::g_Application->IsShutDown() &&
        qz::misc::anim::CClipsLoader::Instance().FindClip(CTitleWindow::kClipName))
        qz::core::g_Application->SetMainWindow(boost::intrusive_ptr<qz::gui::CBaseWindow>(new CTitleWindow(CTitleWindow::kClipName)));
}

} // namespace game
