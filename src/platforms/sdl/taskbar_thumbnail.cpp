/*
 * Attach only stores the handles and icon name for the getters; nothing else happens.
 */
#include "platforms/sdl/taskbar_thumbnail.h"

namespace qz::core {

void CTaskbarThumbnail::Attach(void* module, void* window, const std::u16string& iconName)
{
    m_Module = module;
    m_Window = window;
    m_IconName = iconName;
}

} // namespace qz::core
