/*
 * Keeps 32-frame rolling histories of particle fill rate and sampled texture pixels, both as
 * whole-frame totals and per description id, and writes their averages as a text report. NewFrame
 * shifts every history so slot 0 collects the current frame. AddFillRate and AddSourcePixels add
 * count times value into slot 0 of the total and of the id's own history, caching the map entry of
 * the last id seen. WriteParticleWorkloadStat sorts each map's ids by average and writes them
 * through a temporary file that is renamed over the old report.
 */
#include "graphics/particle_workload_stat.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "diag/log.h"
#include "platforms/os/folders.h"
#include "platforms/os/private_file.h"

namespace qz::graphics {

namespace {

// Moves every entry one slot toward the end, dropping the oldest frame, and zeroes slot 0 for the
// new frame; copy_backward is needed because source and destination overlap.
void Shift(CParticleWorkloadStat::History& h)
{
    std::copy_backward(h.begin(), h.end() - 1, h.end());
    h[0] = 0;
}

float Average(const CParticleWorkloadStat::History& h)
{
    // Always divides by all 32 frames, even for an id seen only recently: 8 frames of 100 average
    // 25.
    return std::accumulate(h.begin(), h.end(), 0.0f) / float(CParticleWorkloadStat::Frames);
}

bool WriteSection(std::FILE* f, const char* title, const CParticleWorkloadStat::Map& map)
{
    std::vector<std::pair<float, const StringA88*>> rows;
    rows.reserve(map.size());
    for (const auto& [id, history] : map)
        rows.emplace_back(Average(history), &id);
    // Ascending, so the heaviest ids come last; ids with equal averages keep the map's id order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    bool ok = std::fputs(title, f) >= 0;
    for (const auto& [average, id] : rows)
        ok = std::fprintf(f, "%30s - %.0f\n", id->c_str(), double(average)) > 0 && ok;
    return ok;
}

} // namespace

CParticleWorkloadStat& CParticleWorkloadStat::Instance()
{
    // Made once and never deleted, so it stays usable while other statics are destroyed.
    static CParticleWorkloadStat* instance = new CParticleWorkloadStat();
    return *instance;
}

// Both cached iterators start at end(), so the first Add for each map does a real lookup.
CParticleWorkloadStat::CParticleWorkloadStat()
    : m_LastFillRate(m_FillRateById.end()), m_LastSourcePixels(m_SourcePixelsById.end())
{
}

void CParticleWorkloadStat::Clear()
{
    m_FillRate.fill(0);
    m_SourcePixels.fill(0);
    m_FillRateById.clear();
    m_SourcePixelsById.clear();
    // Iterators into the cleared maps are no longer valid; end() forces the next Add to search
    // again.
    m_LastFillRate = m_FillRateById.end();
    m_LastSourcePixels = m_SourcePixelsById.end();
}

void CParticleWorkloadStat::NewFrame()
{
    Shift(m_FillRate);
    Shift(m_SourcePixels);
    for (auto& entry : m_FillRateById)
        Shift(entry.second);
    for (auto& entry : m_SourcePixelsById)
        Shift(entry.second);
}

// The cached iterator survives later inserts because std::map insertion never invalidates
// iterators. The returned reference is the id's current-frame slot.
float& CParticleWorkloadStat::Add(Map& map, Map::iterator& last, History& total, const StringA88& id, float amount)
{
    // Consecutive particles of one system report under the same id.
    if (last == map.end() || !(last->first == id)) {
        last = map.find(id);
        if (last == map.end())
            last = map.emplace(id, History{}).first;
    }
    total[0] += amount;
    last->second[0] += amount;
    return last->second[0];
}

float& CParticleWorkloadStat::AddFillRate(const StringA88& id, float value, unsigned count)
{
    return Add(m_FillRateById, m_LastFillRate, m_FillRate, id, float(count) * value);
}

float& CParticleWorkloadStat::AddSourcePixels(const StringA88& id, float value, unsigned count)
{
    return Add(m_SourcePixelsById, m_LastSourcePixels, m_SourcePixels, id, float(count) * value);
}

float CParticleWorkloadStat::GetAverageFillRate() const
{
    return Average(m_FillRate);
}

float CParticleWorkloadStat::GetAverageSourcePixels() const
{
    return Average(m_SourcePixels);
}

bool WriteParticleWorkloadStat()
{
    std::string folder = os::TempFolder();
    if (folder.empty())
        return false;
    if (folder.back() != '/')
        folder += '/';
    const std::string path = folder + "qz_particles_workload_stat.txt";
    const std::string temp = path + ".tmp";

    // The temporary folder is shared with other users: the report is made as a new private file
    // that never follows a link, and then renamed over the old report.
    os::RemoveFile(temp);
    std::FILE* f = os::CreatePrivateFile(temp);
    if (!f) {
        diag::CLog::Instance().Write("particle", diag::LogError, "cannot create %s", temp.c_str());
        return false;
    }
    const CParticleWorkloadStat& stat = CParticleWorkloadStat::Instance();
    bool ok = WriteSection(f, "==== Fillrate statistics ===\n", stat.GetFillRates());
    ok = WriteSection(f, "\n==== Source pixels usage statistics ===\n", stat.GetSourcePixels()) && ok;
    ok = os::SyncFile(f) && ok;
    ok = std::fclose(f) == 0 && ok;
    // The rename runs only when every earlier step succeeded.
    ok = ok && os::ReplaceFile(temp, path);
    if (!ok) {
        os::RemoveFile(temp);
        diag::CLog::Instance().Write("particle", diag::LogError, "cannot write %s", path.c_str());
        return false;
    }
    os::OpenInEditor(path);
    return true;
}

} // namespace qz::graphics
