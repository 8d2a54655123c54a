#pragma once
#include <cstdint>

namespace qz::gui {

// Frames per second over the last whole second, with a short history for a graph.
class CFpsCounter {
public:
    static constexpr int kHistory = 60;

    // `now` is the time manager's application time in milliseconds.
    void Update(int now);
    int GetFps() const { return m_Fps; }
    const uint16_t* GetHistory() const { return m_History; }

private:
    int m_StartTime = -1000;
    int m_Frames = 0;
    int m_Fps = 0;
    uint16_t m_History[kHistory] = {};
};

} // namespace qz::gui
