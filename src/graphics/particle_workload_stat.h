#pragma once
#include <array>
#include <map>

#include "misc/string.h"

namespace qz::graphics {

// Debugging aid for tuning particle effects: the screen area each drawn particle covers (fill rate)
// and the texture size it samples (source pixels), per description, over the last 32 frames.
class CParticleWorkloadStat {
public:
    static constexpr int Frames = 32;
    using History = std::array<float, Frames>;
    using Map = std::map<StringA88, History>;

    static CParticleWorkloadStat& Instance();
    CParticleWorkloadStat();

    // Every history moves one frame back; the current frame starts at 0.
    void NewFrame();
    void EndFrame() {}
    float& AddFillRate(const StringA88& id, float value, unsigned count);
    float& AddSourcePixels(const StringA88& id, float value, unsigned count);
    float GetAverageFillRate() const;
    float GetAverageSourcePixels() const;

    const Map& GetFillRates() const { return m_FillRateById; }
    const Map& GetSourcePixels() const { return m_SourcePixelsById; }
    // Forgets everything (tests).
    void Clear();

private:
    static float& Add(Map& map, Map::iterator& last, History& total, const StringA88& id, float amount);

    History m_FillRate{};
    History m_SourcePixels{};
    Map m_FillRateById;
    Map m_SourcePixelsById;
    Map::iterator m_LastFillRate;
    Map::iterator m_LastSourcePixels;
};

// Writes the averages per description to "qz_particles_workload_stat.txt" in the temporary
// folder and opens it in the user's editor. False when the file cannot be written.
bool WriteParticleWorkloadStat();

} // namespace qz::graphics
