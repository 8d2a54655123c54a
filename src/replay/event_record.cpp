/*
 * Converts replayed input events to and from the replay file format. The format is an 8-byte
 * header (record size, then count) followed by 16-byte records, all written byte by byte in
 * little-endian order. The Make functions pack the kind and modifiers into one byte and the
 * pointer coordinates into Data. SerializeEvents writes the header and records, and ParseEvents
 * checks the header before decoding what the bytes really hold.
 */
#include "replay/event_record.h"

#include "diag/log.h"

namespace qz::replay {

namespace {

// Records and counts are little-endian in the file; read and write them byte by byte so the
// format never depends on the machine.
void PutU32(uint8_t* p, uint32_t v)
{
    // The low byte goes first, so 0x12345678 is stored as 78 56 34 12.
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutRecord(uint8_t* p, const EventRecord& r)
{
    // A negative time survives the round trip through uint32_t, because GetRecord casts it back to
    // int32_t.
    PutU32(p, uint32_t(r.Time));
    p[4] = r.KindAndModifiers;
    // Reserved fields are always written as zero, whatever the record holds.
    p[5] = 0;
    p[6] = uint8_t(r.Value);
    p[7] = uint8_t(r.Value >> 8);
    PutU32(p + 8, r.Data);
    PutU32(p + 12, 0);
}

EventRecord GetRecord(const uint8_t* p)
{
    EventRecord r;
    r.Time = int32_t(GetU32(p));
    r.KindAndModifiers = p[4];
    // Reserved fields are read back as stored, so records from the file keep their contents.
    r.Reserved0 = p[5];
    r.Value = uint16_t(p[6] | p[7] << 8);
    r.Data = GetU32(p + 8);
    r.Reserved1 = GetU32(p + 12);
    return r;
}

uint8_t KindByte(int kind, int modifiers)
{
    // Only four bits of each are kept. For example, kind 5 with modifiers 3 gives 0x35.
    return uint8_t((kind & 0x0F) | (modifiers & 0x0F) << 4);
}

} // namespace

EventRecord MakePointerRecord(int kind, int modifiers, int value, int x, int y, int time)
{
    EventRecord r;
    r.Time = time;
    r.KindAndModifiers = KindByte(kind, modifiers);
    r.Value = uint16_t(value);
    // Each coordinate keeps its low 16 bits. For example, x=100 and y=200 give 0x00C80064, and
    // x=-1 is stored as 0xFFFF, which X() reads back as 65535.
    r.Data = uint32_t(x & 0xFFFF) | uint32_t(y & 0xFFFF) << 16;
    return r;
}

EventRecord MakeKeyRecord(int kind, int modifiers, int value, uint32_t lParam, int time)
{
    EventRecord r;
    r.Time = time;
    r.KindAndModifiers = KindByte(kind, modifiers);
    r.Value = uint16_t(value);
    r.Data = lParam;
    return r;
}

std::vector<uint8_t> SerializeEvents(std::span<const EventRecord> events)
{
    // The buffer is sized once as the header plus one record per event, and then filled in order.
    std::vector<uint8_t> bytes(kHeaderSize + events.size() * kRecordSize);
    PutU32(bytes.data(), kRecordSize);
    PutU32(bytes.data() + 4, uint32_t(events.size()));
    uint8_t* p = bytes.data() + kHeaderSize;
    for (const EventRecord& r : events) {
        PutRecord(p, r);
        p += kRecordSize;
    }
    return bytes;
}

bool ParseEvents(std::span<const uint8_t> bytes, const std::string& name, std::vector<EventRecord>& events)
{
    diag::CLog& log = diag::CLog::Instance();
    events.clear();
    // The record size can be checked with only 4 bytes, before the full header is required.
    if (bytes.size() < 4) {
        log.Write("replay", diag::LogError, "replay file %s is too short (%zu bytes)", name.c_str(), bytes.size());
        return false;
    }
    const uint32_t recordSize = GetU32(bytes.data());
    if (recordSize != kRecordSize) {
        log.Write("replay", diag::LogError, "replay file %s has record size %u, not %u", name.c_str(), recordSize,
                  kRecordSize);
        return false;
    }
    if (bytes.size() < kHeaderSize) {
        log.Write("replay", diag::LogError, "replay file %s has no record count", name.c_str());
        return false;
    }
    const uint32_t count = GetU32(bytes.data() + 4);
    // The count comes from the file: never trust it beyond the bytes that are really there.
    const size_t present = (bytes.size() - kHeaderSize) / kRecordSize;
    size_t used = count;
    if (used > present) {
        log.Write("replay", diag::LogWarning, "replay file %s announces %u records but holds %zu", name.c_str(), count,
                  present);
        used = present;
    }
    events.reserve(used);
    size_t skipped = 0;
    for (size_t i = 0; i < used; ++i) {
        const EventRecord r = GetRecord(bytes.data() + kHeaderSize + i * kRecordSize);
        // An unknown kind drops only that record and does not fail the parse.
        if (r.Kind() >= EventKindCount) {
            ++skipped;
            continue;
        }
        events.push_back(r);
    }
    if (skipped)
        log.Write("replay", diag::LogWarning, "replay file %s: %zu records of unknown kinds skipped", name.c_str(),
                  skipped);
    return true;
}

} // namespace qz::replay
