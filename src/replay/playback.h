#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "replay/event_record.h"

namespace qz::graphics {
class CRenderer;
}

namespace qz::replay {

class IInputSink;

// Replays a replay file's input, once per frame, on the application clock.
class CPlayback {
public:
    using Clock = std::function<int()>;

    // The process-wide player on the time manager's application time.
    static CPlayback& Instance();

    explicit CPlayback(Clock clock = {});

    // Reads a replay file (see ParseEvents). A file that cannot be opened keeps the events loaded
    // before; a bad record size shows a box (unless boxes are suppressed) and leaves none.
    // Neither starts nor stops playback.
    bool LoadEvents(const std::u16string& path);
    // The same from bytes already in memory; `name` names them in the log.
    bool LoadEventsFromMemory(const uint8_t* data, size_t size, const std::string& name);

    void Start();
    void Stop() { m_Playing = false; }
    bool IsPlaying() const { return m_Playing; }

    // Replays every event due before now into the sink; stops by itself after the last one.
    void Update(IInputSink& sink);

    // The green "play" triangle in the top-left corner while playing.
    void DrawMarker(const graphics::CRenderer& renderer) const;

    uint32_t GetCount() const { return uint32_t(m_Events.size()); }
    uint32_t GetNextIndex() const { return m_NextIndex; }
    const std::vector<EventRecord>& GetEvents() const { return m_Events; }

private:
    int Now() const;

    bool m_Playing = false;
    std::vector<EventRecord> m_Events;
    uint32_t m_NextIndex = 0;
    float m_StartTime = 0.f;
    Clock m_Clock;
};

} // namespace qz::replay
