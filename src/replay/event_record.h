#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace qz::replay {

// Kinds of replayed input (bits 0-3 of byte 4); the modifiers take bits 4-7.
enum EventKind : uint8_t {
    EventMouseDown = 0,
    EventMouseUp = 1,
    EventMouseMove = 2,
    EventDoubleClick = 3,
    EventMouseWheel = 4,
    EventKeyDown = 5,
    EventKeyUp = 6,
    EventChar = 7,
    EventKindCount = 8,
};

// One input event, 16 bytes, little-endian, the same in memory and in a replay file.
struct EventRecord {
    int32_t Time = 0;      // ms since recording began
    uint8_t KindAndModifiers = 0;
    uint8_t Reserved0 = 0;
    uint16_t Value = 0;    // button, wheel steps, key code or character
    uint32_t Data = 0;     // pointer kinds: x (low 16 bits) and y (high 16 bits); key kinds: lParam
    uint32_t Reserved1 = 0;

    int Kind() const { return KindAndModifiers & 0x0F; }
    int Modifiers() const { return KindAndModifiers >> 4; }
    int X() const { return int(Data & 0xFFFF); }
    int Y() const { return int(Data >> 16); }
    bool IsPointer() const { return Kind() <= EventMouseWheel; }
};
static_assert(sizeof(EventRecord) == 16, "replay records are 16 bytes in the file");

constexpr uint32_t kRecordSize = 16;
constexpr size_t kHeaderSize = 8;

EventRecord MakePointerRecord(int kind, int modifiers, int value, int x, int y, int time);
EventRecord MakeKeyRecord(int kind, int modifiers, int value, uint32_t lParam, int time);

// The bytes of a replay file: record size, count, records.
std::vector<uint8_t> SerializeEvents(std::span<const EventRecord> events);

// Reads the records of a replay file's bytes. A record size other than 16 fails. A count larger
// than the bytes hold is cut to the complete records present, and records of unknown kinds are
// dropped; each such repair is logged on "replay" with `name`.
bool ParseEvents(std::span<const uint8_t> bytes, const std::string& name, std::vector<EventRecord>& events);

} // namespace qz::replay
