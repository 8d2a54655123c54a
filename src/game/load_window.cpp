#include "game/load_window.h"

#include <boost/intrusive_ptr.hpp>

#include "app/application.h"
#include "core/game_pack.h"
#include "diag/log.h"
#include "game/app.h"
#include "game/title_window.h"
#include "misc/string_conversion.h"
#include "replay/playback.h"
#include "replay/record.h"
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
    // Recording and playback start on the first frame after loading, so a replay meets the
    // screen in the state it was recorded in, whatever loading took.
    if (auto* app = dynamic_cast<CApp*>(qz::core::g_Application)) {
        if (app->GetState() == CApp::StateRecord) {
            qz::replay::CRecord::Instance().Start();
        } else if (app->GetState() == CApp::StatePlayback) {
            if (qz::replay::CPlayback::Instance().LoadEvents(qz::misc::Utf8ToWide(app->GetReplayFile())))
                qz::replay::CPlayback::Instance().Start();
            else
                qz::diag::CLog::Instance().Write("app", qz::diag::LogError, "replay file %s not loaded",
                                                 app->GetReplayFile().c_str());
        }
    }
    if (qz::core::g_Application->IsShutDown())
        return;
    // A game with its main script starts there (the cursor images, then "Run"); otherwise a
    // game with a title clip shows it.
    auto* app = dynamic_cast<CApp*>(qz::core::g_Application);
    if (app && qz::core::CGamePack::Instance().FileExists("scripts/main.lua")) {
        app->StartGame();
        return;
    }
    if (qz::misc::anim::CClipsLoader::Instance().FindClip(CTitleWindow::kClipName))
        qz::core::g_Application->SetMainWindow(boost::intrusive_ptr<qz::gui::CBaseWindow>(new CTitleWindow(CTitleWindow::kClipName)));
}

} // namespace game
