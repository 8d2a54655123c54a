#pragma once
#include <functional>
#include <list>
#include <string>

#include "replay/event_record.h"

namespace qz::graphics {
class CRenderer;
}

namespace qz::replay {

// Collects live input stamped with the time since recording began and saves it as a replay file.
class CRecord {
public:
    using Clock = std::function<int()>;

    // The process-wide recorder on the time manager's application time.
    static CRecord& Instance();

    // A recorder of its own on the given clock (ms); the time manager's when empty.
    explicit CRecord(Clock clock = {});

    // Appends to what was recorded before: the list only grows.
    void Start();
    void Stop() { m_Recording = false; }
    bool IsRecording() const { return m_Recording; }

    // Writes every record so far (to "<path>.tmp", synced, then renamed); false, logged, when any
    // step fails. The list stays.
    bool SaveEvents(const std::u16string& path) const;

    // While recording, appends a record of kind 0 to 4 (x and y) or 5 to 7 (lParam).
    void AddPointerEvent(int kind, int modifiers, int value, int x, int y);
    void AddEvent(int kind, int modifiers, int value, uint32_t lParam);

    void AddMouseDown(int x, int y, int button, int modifiers) { AddPointerEvent(EventMouseDown, modifiers, button, x, y); }
    void AddMouseUp(int x, int y, int button, int modifiers) { AddPointerEvent(EventMouseUp, modifiers, button, x, y); }
    void AddMouseMove(int x, int y, int modifiers) { AddPointerEvent(EventMouseMove, modifiers, 0, x, y); }
    void AddDoubleClick(int x, int y, int modifiers) { AddPointerEvent(EventDoubleClick, modifiers, 0, x, y); }
    void AddMouseWheel(int x, int y, int steps, int modifiers) { AddPointerEvent(EventMouseWheel, modifiers, steps, x, y); }
    void AddKeyDown(int key, int modifiers, uint32_t lParam) { AddEvent(EventKeyDown, modifiers, key, lParam); }
    void AddKeyUp(int key, int modifiers, uint32_t lParam) { AddEvent(EventKeyUp, modifiers, key, lParam); }
    void AddChar(char16_t ch, int modifiers, uint32_t lParam) { AddEvent(EventChar, modifiers, ch, lParam); }

    // The red square in the top-left corner while recording.
    void DrawMarker(const graphics::CRenderer& renderer) const;

    const std::list<EventRecord>& GetEvents() const { return m_Events; }

private:
    int Now() const;

    bool m_Recording = false;
    int m_StartTime = 0;
    std::list<EventRecord> m_Events;
    Clock m_Clock;
};

} // namespace qz::replay
