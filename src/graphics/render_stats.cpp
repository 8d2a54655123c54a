/*
 * Records one frame of the batcher's work and writes it out as a text report. RenderStatsArm sets
 * a flag, and each RenderStatsBeginFrame while armed starts a fresh record that replaces the last
 * one. The texture, blend and batch calls add to the record only while one exists.
 * RenderStatsWriteReport disarms, takes the record, and writes totals, a per-surface table and the
 * log through an atomic file, then returns the path. All state sits in file-scope globals.
 */
#include "graphics/render_stats.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "graphics/surface.h"
#include "misc/atomic_file.h"

namespace qz::graphics {

namespace {

// Holds one column per surface, in order of first appearance; the vectors from surfaces to
// vertices all share that index.
struct FrameRecord {
    std::vector<CSurface*> surfaces;
    std::vector<int32_t> vmem, changes;
    std::vector<float> pixels, texels;
    std::vector<uint32_t> vertices;
    std::vector<std::string> log;
    int32_t textureChanges = 0, blendChanges = 0, videoMemory = 0, triangles = 0, suboptimalChanges = 0;
    float pixelsTotal = 0, texelsTotal = 0;
    CSurface* currentSurface = nullptr;
    int32_t currentIndex = -1;
};

bool g_Armed = false;
std::unique_ptr<FrameRecord> g_Frame;
std::string g_Folder;

// vsnprintf cuts lines longer than 511 characters, and the attribute lets the compiler check the
// format strings.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// Uses Heron's formula. Rounding can turn a sliver's product slightly negative, which counts as 0.
// Example: sides 3, 4 and 5 give s = 6, q = 36 and area 6.
float Heron(float ax, float ay, float bx, float by, float cx, float cy)
{
    const float a = std::hypot(bx - ax, by - ay), b = std::hypot(cx - bx, cy - by), c = std::hypot(ax - cx, ay - cy);
    const float s = (a + b + c) / 2;
    const float q = s * (s - a) * (s - b) * (s - c);
    return q > 0 ? std::sqrt(q) : 0.f;
}

const char* NameOf(const CSurface* s)
{
    if (!s)
        return "zero texture";
    return s->GetPath();
}

} // namespace

bool RenderStatsIsOn() { return g_Armed; }
void RenderStatsArm() { g_Armed = true; }
void RenderStatsSetFolder(const std::string& folder) { g_Folder = folder; }

void RenderStatsBeginFrame()
{
    if (g_Armed)
        g_Frame = std::make_unique<FrameRecord>();
}

void RenderStatsTextureChange(CSurface* s)
{
    if (!g_Frame)
        return;
    FrameRecord& f = *g_Frame;
    size_t index = 0;
    // The search is linear. The first sighting of a surface appends its column and adds its bytes
    // to the video memory once; a null surface counts 0 bytes.
    while (index < f.surfaces.size() && f.surfaces[index] != s)
        ++index;
    if (index == f.surfaces.size()) {
        const int32_t bytes = s ? int32_t(s->GetByteSize()) : 0;
        f.surfaces.push_back(s);
        f.vmem.push_back(bytes);
        f.changes.push_back(0);
        f.pixels.push_back(0);
        f.texels.push_back(0);
        f.vertices.push_back(0);
        f.videoMemory += bytes;
    }
    f.currentIndex = int32_t(index);
    // Every change to a surface after its first counts as sub-optimal: the sequence A, B, A gives
    // counts 1, 1 and 2 and one sub-optimal change.
    if (++f.changes[index] > 1)
        ++f.suboptimalChanges;
    f.log.push_back(Format("texture change: #%d(%dx%d): %s", int(index) + 1, s ? s->GetWidth() : 0,
                           s ? s->GetHeight() : 0, NameOf(s)));
    ++f.textureChanges;
    f.currentSurface = s;
}

void RenderStatsBlendChange(int mode)
{
    if (!g_Frame)
        return;
    static const char* const names[] = {"BlendNone", "BlendNormal", "BlendAdditive"};
    // Only modes 1 to 3 are logged by name, but every mode is counted.
    if (mode >= 1 && mode <= 3)
        g_Frame->log.push_back(Format("blend mode change: %s", names[mode - 1]));
    ++g_Frame->blendChanges;
}

void RenderStatsBatch(uint32_t type, const Vertex* v, uint32_t count)
{
    if (!g_Frame || !v)
        return;
    FrameRecord& f = *g_Frame;
    static const char* const kinds[] = {"PointList", "LineList", "LineStrip", "TriangleList", "TriangleStrip",
                                        "RenderTriangleFan"};
    if (type >= 1 && type <= 6)
        f.log.push_back(Format("push a %s with %u vertices:", kinds[type - 1], count));
    // Before any texture change no column is current, so the batch adds to the totals only.
    const bool indexed = f.currentIndex >= 0;
    if (indexed)
        f.vertices[size_t(f.currentIndex)] += count;
    // Type 4 is taken as a triangle list. Screen area is summed as pixels, and the same triangle
    // in texel units (u·W, v·H) is summed as texels.
    if (type == 4) {
        f.triangles += int32_t(count / 3);
        const CSurface* s = f.currentSurface;
        for (uint32_t i = 0; i + 2 < count; i += 3) {
            const float px = Heron(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, v[i + 2].x, v[i + 2].y);
            f.pixelsTotal += px;
            if (indexed)
                f.pixels[size_t(f.currentIndex)] += px;
            if (s) {
                const float W = s->GetWidth(), H = s->GetHeight();
                const float tx = Heron(v[i].u * W, v[i].v * H, v[i + 1].u * W, v[i + 1].v * H, v[i + 2].u * W,
                                       v[i + 2].v * H);
                f.texelsTotal += tx;
                if (indexed)
                    f.texels[size_t(f.currentIndex)] += tx;
            }
        }
    }
    // The '>' marks the first vertex of each primitive: every third vertex for type 4, every
    // second for type 2, and every vertex otherwise.
    const uint32_t per = type == 4 ? 3 : type == 2 ? 2 : 1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t c = v[i].diffuse;
        f.log.push_back(Format("%sx=%6.1f y=%6.1f u=%2.2f v=%2.2f a=%3d r=%3d g=%3d b=%3d", i % per == 0 ? "    >" : "     ",
                               double(v[i].x), double(v[i].y), double(v[i].u), double(v[i].v), int(c >> 24),
                               int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)));
    }
}

std::string RenderStatsWriteReport()
{
    // Disarming comes first, so the statistics end even when no frame was recorded.
    g_Armed = false;
    std::unique_ptr<FrameRecord> frame = std::move(g_Frame);
    if (!frame)
        return "";
    const FrameRecord& f = *frame;
    const std::time_t now = std::time(nullptr);
    char stamp[32] = {0};
    const char* text = std::ctime(&now);
    // Takes the first 24 characters of ctime's text and turns each ':' and ' ' into '_' so the
    // result can be used in a file name.
    for (int i = 0; i < 24 && text && text[i]; ++i)
        stamp[i] = (text[i] == ':' || text[i] == ' ') ? '_' : text[i];
    std::string path = g_Folder.empty() ? "" : g_Folder + "/";
    path += std::string("render_snapshot_at_") + stamp;

    std::string out;
    out += "General statistics:\n";
    out += Format("Total video memory used to draw this frame: %d bytes\n", f.videoMemory);
    out += Format("Total texture state changes occurs: %d\n", f.textureChanges);
    out += Format("Total texture blend state changes occurs: %d\n", f.blendChanges);
    out += Format("Total triangles drawn: %d\n", f.triangles);
    out += Format("Total sub-optimal texture changes (non-batching): %d\n", f.suboptimalChanges);
    out += Format("Total pixels rasterized: %d\n", int(f.pixelsTotal));
    out += Format("Total texels fetched: %d\n\n", int(f.texelsTotal));
    out += "Used surfaces list:\n# - order of appearance\nsx - texture dimension, width\nsy - texture dimension, height\n"
           "vmem - texture size in video memory\ntc - amount of texture state changes to this texture\n"
           "vp - amount of vertices pushed with this texture\npr - total pixels rendered with this texture\n"
           "tf - total texels fetched from this texture\nbf - total bytes fetched from this texture\n"
           "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename\n";
    for (size_t i = 0; i < f.surfaces.size(); ++i) {
        const CSurface* s = f.surfaces[i];
        const int w = s ? s->GetWidth() : 0, h = s ? s->GetHeight() : 0;
        const double area = double(w) * h;
        // Bytes fetched estimates texels times bytes per texel. A 256×256 surface of 262144 bytes
        // with 1000 texels gives 4000, and bf/vmem comes to about 0.015.
        const unsigned bf = s && area > 0 ? unsigned(double(f.vmem[i]) * f.texels[i] / area) : 0;
        const double ratio = s && f.vmem[i] ? double(bf) / f.vmem[i] : 0.0;
        out += Format("%3d, %4d, %4d, %7d, %2d, %6u, %6u, %6u, %7u, %7.2f, %s\n", int(i) + 1, w, h, f.vmem[i],
                      f.changes[i], f.vertices[i], unsigned(f.pixels[i]), unsigned(f.texels[i]), bf, ratio, NameOf(s));
    }
    out += "\nRender log:\n";
    for (const std::string& line : f.log)
        out += line + "\n";
    out += "End of render log.\n";
    misc::CAtomicFile file;
    // On any failure the report is lost, because the record has already been taken.
    if (!file.Open(path) || !file.Write(out.data(), out.size()) || !file.Commit())
        return "";
    return path;
}

} // namespace qz::graphics
