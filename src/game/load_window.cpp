#include "game/load_window.h"

#include "core/application.h"

namespace game {

void CLoadWindow::DoUpdate()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    if (qz::core::g_Application)
        qz::core::g_Application->Load();
}

} // namespace game
