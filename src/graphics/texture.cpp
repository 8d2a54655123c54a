/*
 * CTexture binds a surface, whose use count it keeps, to an image record that gives the frame
 * size, the frame timing and the surface parts that hold each frame. A record is either owned,
 * made by CreateSingle or Clone and freed on release or replacement, or borrowed. Copying clones
 * every record not carrying FlagSharedRecord and borrows those that do. Frame lookups go from a
 * time to a frame through the frame map and delays, then from a frame to its part rectangle, which
 * the pixel accessors turn into an offset in the surface's CPU buffer. Buffer calls pass straight
 * to the surface when one is set.
 */
#include "graphics/texture.h"

#include "graphics/surface.h"
#include "graphics/texture_info.h"

namespace qz::graphics {

namespace {

using core::TextureInfo;

const TextureInfo* EmptyRecord()
{
    // Built once and never freed, and marked shared so that SetRecord and operator= borrow it
    // instead of owning or cloning it; PartCount 0 makes GetFrameSurfaceRect return an empty
    // rectangle for it.
    static TextureInfo* record = [] {
        TextureInfo* r = TextureInfo::CreateSingle(0, 0);
        r->PartCount = 0;
        r->Flags = TextureInfo::FlagSharedRecord;
        return r;
    }();
    return record;
}

// A null record counts as not shared, so operator= copies a null pointer unowned.
bool IsShared(const TextureInfo* r) { return r && (r->Flags & TextureInfo::FlagSharedRecord); }

} // namespace

// The members start at their defaults (no surface, no record), so the Release inside operator= has
// nothing to free.
CTexture::CTexture(const CTexture& other) { *this = other; }

CTexture::CTexture(CSurface* surface, int width, int height)
{
    SetSurface(surface);
    // Width 0 over a 256-wide surface gives 256; width -5 with no surface gives 0.
    const int w = width > 0 ? width : (surface ? surface->GetWidth() : 0);
    const int h = height > 0 ? height : (surface ? surface->GetHeight() : 0);
    m_Record = TextureInfo::CreateSingle(uint16_t(w), uint16_t(h));
    m_OwnsRecord = true;
}

CTexture& CTexture::operator=(const CTexture& other)
{
    if (this == &other)
        return *this;
    // Frees an owned record and drops the old surface's use count before taking the other's.
    Release();
    SetSurface(other.m_Surface);
    // Non-shared records are cloned so that each texture frees only its own copy.
    if (other.m_Record && !IsShared(other.m_Record)) {
        m_Record = TextureInfo::Clone(other.m_Record);
        m_OwnsRecord = true;
    } else {
        m_Record = other.m_Record;
        m_OwnsRecord = false;
    }
    return *this;
}

void CTexture::Release()
{
    SetSurface(nullptr);
    if (m_OwnsRecord)
        TextureInfo::Free(const_cast<TextureInfo*>(m_Record));
    m_Record = nullptr;
    m_OwnsRecord = false;
}

void CTexture::SetSurface(CSurface* surface)
{
    // Setting the same surface again leaves its use count untouched; otherwise the old count drops
    // before the new one rises.
    if (surface == m_Surface)
        return;
    if (m_Surface)
        m_Surface->DecUseCount();
    m_Surface = surface;
    if (m_Surface)
        m_Surface->IncUseCount();
}

void CTexture::SetRecord(const TextureInfo* record, bool owned)
{
    if (m_OwnsRecord)
        TextureInfo::Free(const_cast<TextureInfo*>(m_Record));
    m_Record = record;
    // Ownership is kept only when asked for, for a non-null record that is not shared, so the
    // shared empty record is never freed even if passed as owned.
    m_OwnsRecord = owned && record && !IsShared(record);
}

int CTexture::GetWidth() const { return m_Record ? m_Record->FrameWidth : 0; }
int CTexture::GetHeight() const { return m_Record ? m_Record->FrameHeight : 0; }
bool CTexture::IsAnimated() const { return m_Record && m_Record->FrameCount > 1; }
int CTexture::EnumFrames() const { return m_Record ? m_Record->FrameCount : 0; }
int CTexture::GetAnimTime() const { return m_Record ? m_Record->TotalTime : 0; }

// Walks the frame map in play order, subtracting each mapped frame's delay until the rest goes
// negative. With map {0,1,2}, delays 100 and a loop of total 300, t=250 leaves 150, 50, -50 and
// gives frame 2; t=350 wraps to 50 and gives frame 0.
int CTexture::GetFrameByTime(int t) const
{
    if (!m_Record)
        return -1;
    const TextureInfo& r = *m_Record;
    if (r.FrameCount < 1)
        return -1;
    if (r.FrameCount == 1)
        return 0;
    if (r.MapLength == 0)
        return -1;
    if (r.MapLength == 1)
        return r.FrameMap[0];
    const int total = r.TotalTime;
    if (r.AnimType == TextureInfo::AnimOnce) {
        if (t >= total)
            return r.FrameMap[r.MapLength - 1];
    } else if (t > total && total > 0) {
        // A loop of total time 0 (all delays 0) has nothing to wrap.
        t %= total;
    }
    // Wide enough that a time near the lowest int takes its delays without wrapping.
    int64_t rest = t;
    for (int i = 0; i < r.MapLength && i < core::kMaxFrames; ++i) {
        const uint8_t frame = r.FrameMap[i];
        // A map entry past the delay table ends the search with -1 instead of reading outside
        // FrameDelays.
        if (frame >= core::kMaxFrames)
            return -1;
        rest -= r.FrameDelays[frame];
        if (rest < 0)
            return frame;
    }
    return -1;
}

// Start time of map position n as the sum of the delays before it: with delays 100 and 50,
// position 2 starts at 150. Position 0, and any position at or past MapLength, gives 0.
int16_t CTexture::GetTimeByFrame(unsigned n) const
{
    if (!m_Record || n >= m_Record->MapLength)
        return 0;
    int16_t sum = 0;
    for (unsigned i = 0; i < n && i < unsigned(core::kMaxFrames); ++i) {
        const uint8_t frame = m_Record->FrameMap[i];
        if (frame < core::kMaxFrames)
            sum = int16_t(sum + m_Record->FrameDelays[frame]);
    }
    return sum;
}

UVRect CTexture::GetFrameSurfaceRect(unsigned frame) const
{
    if (!m_Record || m_Record->PartCount == 0)
        return {};
    // A frame past PartCount falls back to part 0, so a single-part record serves every frame.
    const core::TexturePart& p = m_Record->Parts()[frame < m_Record->PartCount ? frame : 0];
    return {p.Left, p.Top, p.Right, p.Bottom};
}

UVRect CTexture::GetSurfaceRect() const { return GetFrameSurfaceRect(0); }

void CTexture::CreateBuffer()
{
    if (m_Surface && !m_Surface->GetBuffer())
        m_Surface->CreateBuffer();
}

void CTexture::LoadBuffer()
{
    if (m_Surface)
        m_Surface->LoadBuffer();
}

void CTexture::DropBuffer()
{
    if (m_Surface)
        m_Surface->DropBuffer();
}

void CTexture::CommitBits()
{
    if (m_Surface)
        m_Surface->CommitBits();
}

const uint32_t* CTexture::GetPixelPtr(int x, int y, int frame) const
{
    if (!m_Surface || !m_Surface->GetBuffer())
        return nullptr;
    const UVRect part = frame == -1 ? GetSurfaceRect() : GetFrameSurfaceRect(unsigned(frame));
    // The unsigned casts reject negative coordinates together with those past the frame size.
    if (unsigned(x) >= unsigned(GetWidth()) || unsigned(y) >= unsigned(GetHeight()))
        return nullptr;
    const uint32_t sw = m_Surface->GetWidth(), sh = m_Surface->GetHeight();
    // The part's top-left UV scaled by the surface size gives the frame origin: v1 0.5 on a
    // 512-high surface with y 10 gives row 266.
    const int64_t row = int64_t(y) + int64_t(float(sh) * part.v1);
    const int64_t col = int64_t(float(sw) * part.u1) + x;
    // A frame size larger than its part must not reach outside the buffer.
    if (row < 0 || col < 0 || row >= sh || col >= sw)
        return nullptr;
    return m_Surface->GetBuffer() + row * sw + col;
}

uint32_t CTexture::Pixel(int x, int y, int frame) const
{
    const uint32_t* p = GetPixelPtr(x, y, frame);
    // 0 when no pixel can be reached, the same value as a stored 0 pixel.
    return p ? *p : 0;
}

bool CTexture::SurfaceIsBuffer() const { return m_Surface && m_Surface->GetBuffer(); }

// Never null: a texture without a record reports the shared empty record, so callers such as the
// alpha hit test can read its Id directly.
const TextureInfo* CTexture::GetDescriptor() const { return m_Record ? m_Record : EmptyRecord(); }

} // namespace qz::graphics
