#pragma once

namespace qz::video {

// A clip's clock in seconds. Main thread only: the manager's Update moves it, the clip reads it
// to decide which decoded frame is due.
class TheoraTimer {
public:
    virtual ~TheoraTimer() = default;
    virtual float GetTime() const { return m_Time; }
    virtual void Update(float seconds)
    {
        if (!m_Paused)
            m_Time += seconds;
    }
    virtual void Pause() { m_Paused = true; }
    virtual void Play() { m_Paused = false; }
    virtual bool IsPaused() const { return m_Paused; }
    virtual void Stop()
    {
        m_Paused = true;
        m_Time = 0.0f;
    }
    virtual void Seek(float time) { m_Time = time; }

protected:
    float m_Time = 0.0f;
    bool m_Paused = false;
};

} // namespace qz::video
