/*
 * Counts frames in windows of at least 1000 ms and shifts each finished count into the history,
 * dropping the oldest; the start of -1000 lets a call at time 0 close the first window.
 */
#include "gui/fps_counter.h"

#include <cstring>

namespace qz::gui {

void CFpsCounter::Update(int now)
{
    ++m_Frames;
    if (now - m_StartTime < 1000)
        return;
    m_Fps = m_Frames;
    std::memmove(m_History, m_History + 1, sizeof(m_History) - sizeof(m_History[0]));
    m_History[kHistory - 1] = uint16_t(m_Fps > 0xFFFF ? 0xFFFF : m_Fps);
    m_Frames = 0;
    m_StartTime = now;
}

} // namespace qz::gui
