/*
 * Accumulates input records stamped with milliseconds since the last Start and writes them out as
 * one replay file. The Add methods append only while recording and only for kinds in their range.
 * Each record's time is Now() minus the start time, so a start at 5000 and an event at 5120 store
 * 120. Saving serialises the whole list through an atomic file.
 */
#include "replay/record.h"

#include <loki/Singleton.h>

#include "core/time_manager.h"
#include "diag/log.h"
#include "misc/color.h"
#include "graphics/renderer.h"
#include "misc/atomic_file.h"
#include "misc/file_system.h"
#include "misc/poly.h"
#include "misc/string_conversion.h"

namespace qz::replay {

CRecord& CRecord::Instance()
{
    return Loki::SingletonHolder<CRecord>::Instance();
}

CRecord::CRecord(Clock clock) : m_Clock(std::move(clock)) {}

int CRecord::Now() const
{
    return m_Clock ? m_Clock() : core::CTimeManager::Instance().GetAppTime();
}

void CRecord::Start()
{
    m_Recording = true;
    m_StartTime = Now();
}

void CRecord::AddPointerEvent(int kind, int modifiers, int value, int x, int y)
{
    // The range test relies on the pointer kinds being numbered consecutively from EventMouseDown
    // to EventMouseWheel; AddEvent does the same for the key kinds.
    if (!m_Recording || kind < EventMouseDown || kind > EventMouseWheel)
        return;
    m_Events.push_back(MakePointerRecord(kind, modifiers, value, x, y, Now() - m_StartTime));
}

void CRecord::AddEvent(int kind, int modifiers, int value, uint32_t lParam)
{
    if (!m_Recording || kind < EventKeyDown || kind > EventChar)
        return;
    m_Events.push_back(MakeKeyRecord(kind, modifiers, value, lParam, Now() - m_StartTime));
}

bool CRecord::SaveEvents(const std::u16string& path) const
{
    const std::string target = misc::ToSystemPath(path, "CRecord::SaveEvents");
    // A path that cannot be converted returns false before anything is logged or written.
    if (target.empty())
        return false;
    // Copied into a contiguous vector for serialising; the member list is left as it is.
    const std::vector<EventRecord> list(m_Events.begin(), m_Events.end());
    const std::vector<uint8_t> bytes = SerializeEvents(list);
    misc::CAtomicFile file;
    if (!file.Open(target) || !file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        diag::CLog::Instance().Write("replay", diag::LogError, "replay file %s could not be written", target.c_str());
        return false;
    }
    return true;
}

void CRecord::DrawMarker(const graphics::CRenderer& renderer) const
{
    if (!m_Recording)
        return;
    misc::Poly<4> p;
    p.Points[0] = {0.f, 0.f};
    p.Points[1] = {50.f, 0.f};
    p.Points[2] = {50.f, 50.f};
    p.Points[3] = {0.f, 50.f};
    renderer.RenderFilledPoly4(p, graphics::Color(0xFFFF0000u));
}

} // namespace qz::replay
