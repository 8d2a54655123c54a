/*
 * Loads timed input records from a replay file or a memory buffer and feeds them, frame by frame,
 * into an input sink. Start stamps the clock and rewinds to the first record. Each Update
 * dispatches, in stored order, every record whose offset is already behind the elapsed time, and
 * ends playback after the last one. Time comes from the injected clock or else the time manager.
 */
#include "replay/playback.h"

#include <cstdio>
#include <cstdint>

#include <loki/Singleton.h>

#include "core/time_manager.h"
#include "diag/log.h"
#include "diag/message.h"
#include "misc/color.h"
#include "graphics/renderer.h"
#include "misc/file_system.h"
#include "misc/poly_from_points.h"
#include "misc/string_conversion.h"
#include "replay/input_sink.h"

namespace qz::replay {

namespace {

// Replay files are a few kilobytes; anything this large is not one.
constexpr long kMaxFileSize = 256L * 1024 * 1024;

void ShowDamagedFileBox()
{
    diag::message::ShowA("Ошибка", "Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой версией движка");
}

} // namespace

CPlayback& CPlayback::Instance()
{
    return Loki::SingletonHolder<CPlayback>::Instance();
}

CPlayback::CPlayback(Clock clock) : m_Clock(std::move(clock)) {}

int CPlayback::Now() const
{
    // An empty clock falls back to the time manager, so the singleton, built with no arguments,
    // runs on application time.
    return m_Clock ? m_Clock() : core::CTimeManager::Instance().GetAppTime();
}

bool CPlayback::LoadEvents(const std::u16string& path)
{
    const std::string name = misc::WideToUtf8(path);
    std::FILE* f = misc::OpenFileW(path, "rb");
    if (!f)
        return false;
    std::vector<uint8_t> bytes;
    bool readOk = std::fseek(f, 0, SEEK_END) == 0;
    const long size = readOk ? std::ftell(f) : -1;
    // The size comes from seeking to the end. A negative ftell or a size over the limit fails the
    // read before anything is allocated, while a zero-length file counts as read and reaches the
    // parser empty.
    readOk = readOk && size >= 0 && size <= kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
    if (readOk) {
        bytes.resize(size_t(size));
        readOk = bytes.empty() || std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    if (!readOk) {
        diag::CLog::Instance().Write("replay", diag::LogError, "replay file %s could not be read", name.c_str());
        // Unlike a failure to open, a failed read also discards the events loaded before.
        m_Events.clear();
        return false;
    }
    return LoadEventsFromMemory(bytes.data(), bytes.size(), name);
}

bool CPlayback::LoadEventsFromMemory(const uint8_t* data, size_t size, const std::string& name)
{
    std::vector<EventRecord> events;
    // A null pointer is taken as an empty buffer whatever size says; the old events are replaced
    // in both outcomes by what ParseEvents produced.
    const bool ok = ParseEvents(std::span<const uint8_t>(data, data ? size : 0), name, events);
    m_Events = std::move(events);
    if (!ok)
        ShowDamagedFileBox();
    return ok;
}

void CPlayback::Start()
{
    m_Playing = true;
    m_StartTime = float(Now());
    m_NextIndex = 0;
}

void CPlayback::Update(IInputSink& sink)
{
    if (!m_Playing)
        return;
    // Truncated like the float it is; clamped so a clock far past the start cannot overflow.
    const double span = double(float(Now()) - m_StartTime);
    // Example: started at 1000 ms and now at 1350 gives 350; records stamped 0, 200 and 349 go out
    // this frame, while one stamped 350 waits for the next, since the test below is strictly
    // less-than.
    const int elapsed = span >= 2147483647.0 ? 2147483647 : span <= -2147483648.0 ? -2147483647 - 1 : int(span);
    // The sink may stop or restart playback (a replayed key can reach script code): re-check
    // the state after every event.
    while (m_Playing && m_NextIndex < m_Events.size() && m_Events[m_NextIndex].Time < elapsed) {
        const EventRecord r = m_Events[m_NextIndex++];
        const int mods = r.Modifiers();
        switch (r.Kind()) {
        case EventMouseDown: sink.OnMouseDown(r.X(), r.Y(), r.Value, mods); break;
        case EventMouseUp: sink.OnMouseUp(r.X(), r.Y(), r.Value, mods); break;
        case EventMouseMove:
            sink.OnMouseMove(r.X(), r.Y(), mods);
            sink.MoveSystemCursor(r.X(), r.Y());
            break;
        case EventDoubleClick: sink.OnDoubleClick(r.X(), r.Y(), mods); break;
        case EventMouseWheel: sink.OnMouseWheel(r.X(), r.Y(), int16_t(r.Value), mods); break;
        case EventKeyDown: sink.OnKeyDown(r.Value, mods, intptr_t(r.Data)); break;
        case EventKeyUp: sink.OnKeyUp(r.Value, mods, intptr_t(r.Data)); break;
        case EventChar: sink.OnChar(char16_t(r.Value), mods, intptr_t(r.Data)); break;
        default: break; // unknown kinds never get past loading; skipped all the same
        }
    }
    // Also true when no events are loaded, so playing an empty list ends on the first Update.
    if (m_NextIndex >= m_Events.size())
        m_Playing = false;
}

void CPlayback::DrawMarker(const graphics::CRenderer& renderer) const
{
    if (!m_Playing)
        return;
    // The second and third corners coincide, so the four-point polygon renders as a triangle.
    renderer.RenderFilledPoly4(misc::Poly4FromPoints({0.f, 0.f}, {40.f, 25.f}, {40.f, 25.f}, {0.f, 50.f}),
                               graphics::Color(0xFF00FF00u));
}

} // namespace qz::replay
