#pragma once
#include <cstdint>
#include <string>

#include "graphics/vertex.h"

namespace qz::graphics {

class CSurface;

// One-frame diagnostic of the batcher: when armed, the next frame's texture and blend changes and
// batches (with every vertex) are recorded and written to "render_snapshot_at_<time>" in the
// report folder; then the statistics are off again. Only the batcher calls these.
bool RenderStatsIsOn();
void RenderStatsArm();
void RenderStatsBeginFrame();
void RenderStatsTextureChange(CSurface* surface);
void RenderStatsBlendChange(int mode);
void RenderStatsBatch(uint32_t primitiveType, const Vertex* vertices, uint32_t count);
// Writes the report and drops the frame record; returns the file written ("" when none).
std::string RenderStatsWriteReport();
// The application's data folder (the working folder until set).
void RenderStatsSetFolder(const std::string& folder);

} // namespace qz::graphics
