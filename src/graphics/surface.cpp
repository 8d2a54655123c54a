/*
 * Manages textures held in device memory. Each CSurface creates its device texture only when it is
 * asked for, and it can keep a zero-filled 32-bit CPU copy to read into and upload from. While the
 * texture exists, its byte size counts toward the manager's video-memory total. GetTexture loads
 * on demand and, once per frame time, moves the surface to the newest end of a doubly linked
 * recency list whose ends live in the manager. Releasing a texture returns its bytes, unlinks the
 * surface and drops the CPU copy. CSurfaceList owns the surfaces, creates and bulk-releases their
 * textures, and looks them up.
 */
#include "graphics/surface.h"

#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "graphics/direct3d.h"
#include "graphics/texture_info.h"
#include "graphics/texture_manager.h"

namespace qz::graphics {

namespace {

// Bits per pixel, indexed by format code. It is read only through SurfaceFormatBits, which bounds
// the index.
constexpr uint32_t kFormatBits[16] = {0, 32, 32, 16, 16, 16, 16, 16, 4, 2, 4, 4, 8, 8, 8, 8};

// These are the three codes that DeviceFormat maps to block-compressed DXT formats.
bool IsDxt(uint8_t format) { return format == 11 || format == 13 || format == 15; }

// Any unlisted code yields FmtUnknown, which CreateTexture reports and refuses.
device::Format DeviceFormat(uint8_t format)
{
    switch (format) {
    case 1: return device::FmtA8R8G8B8;
    case 3: return device::FmtA4R4G4B4;
    case 5: return device::FmtR5G6B5;
    case 6: return device::FmtA1R5G5B5;
    case 11: return device::FmtDXT1;
    case 13: return device::FmtDXT3;
    case 15: return device::FmtDXT5;
    default: return device::FmtUnknown;
    }
}

// For DXT, a "row" is a band of 4x4 blocks, so one row spans four pixel rows.
struct RowLayout {
    uint32_t rowBytes;
    uint32_t rows;
};

// A DXT band spans four pixel rows, so it holds width * bits * 4 / 8 = width * bits / 2 bytes, and
// there are height / 4 bands. Other formats have height rows of width * bits / 8 bytes. For
// example, 64x64 DXT at b bits gives 16 rows of 32 * b bytes.
RowLayout LayoutOf(uint8_t format, uint32_t width, uint32_t height)
{
    const uint32_t bits = SurfaceFormatBits(format);
    if (IsDxt(format))
        return {width * bits / 2, height / 4};
    return {width * bits / 8, height};
}

// This may return null, and CreateTexture checks for that.
device::IDevice* Device() { return CDirect3D::Instance()->GetDevice(); }

} // namespace

// Codes 16 and above give 0 bits, which makes every derived size 0.
uint32_t SurfaceFormatBits(uint8_t format) { return format < 16 ? kFormatBits[format] : 0; }

uint64_t SurfaceByteSize(uint8_t format, uint32_t width, uint32_t height)
{
    const RowLayout l = LayoutOf(format, width, height);
    // The product is taken in 64 bits because 65535x65535 pixels at 4 bytes is about 17 billion
    // bytes, past the 32-bit range.
    return uint64_t(l.rowBytes) * l.rows;
}

// ----- CSurface ----------------------------------------------------------------------------------

CSurface::CSurface(core::CTextureManager* manager, uint16_t width, uint16_t height, uint8_t flags)
    : m_Manager(manager), m_Width(width), m_Height(height), m_Flags(flags), m_Description(nullptr)
{
}

// ReleaseTexture does nothing without a texture. Such a surface can still be linked, because
// GetTexture touches it even after a failed load, and it can still hold a buffer. So Unlink and
// DropBuffer run again here; both are idempotent.
CSurface::~CSurface()
{
    ReleaseTexture();
    Unlink();
    DropBuffer();
}

// This never returns null, so FindByPath can pass the result straight to strcmp.
const char* CSurface::GetPath() const { return m_Description ? m_Description->Path.c_str() : ""; }

// The result is null when loading made no texture, and the surface is still touched then.
// Comparing against the frame time limits relinking to once per frame time.
device::ITexture* CSurface::GetTexture()
{
    if (!m_Texture)
        Load();
    const uint32_t now = m_Manager->FrameTime();
    if (m_LastUse != now)
        Touch(now);
    return m_Texture;
}

// FlagUnloaded is cleared whether or not the manager produced a texture.
void CSurface::Load()
{
    m_Manager->LoadSurfaceData(this);
    m_Flags &= uint8_t(~FlagUnloaded);
}

// Releases the texture and sets FlagUnloaded, which Load clears again.
void CSurface::Unload()
{
    ReleaseTexture();
    m_Flags |= FlagUnloaded;
}

// Without a texture nothing happens, not even to the buffer. The subtraction happens before
// zeroing, so the total drops by exactly what CreateTexture added.
void CSurface::ReleaseTexture()
{
    if (!m_Texture)
        return;
    m_Texture->Release();
    m_Texture = nullptr;
    m_Manager->SubtractVideoMemory(m_ByteSize);
    m_ByteSize = 0;
    Unlink();
    DropBuffer();
}

void CSurface::CreateBuffer()
{
    DropBuffer();
    GetTexture();
    // Allocates one word more than width * height, zero-filled. A failed calloc leaves m_Buffer
    // null, which every user treats as having no buffer.
    m_Buffer = static_cast<uint32_t*>(std::calloc(size_t(m_Width) * m_Height + 1, 4));
}

void CSurface::DropBuffer()
{
    std::free(m_Buffer);
    m_Buffer = nullptr;
}

void CSurface::LoadBuffer()
{
    GetTexture();
    if (!m_Texture || !m_Buffer)
        return;
    // The read-back copies 32-bit words: other layouts would be misread (or overrun).
    if (m_Format != 1) {
        diag::CLog::Instance().Write("texman", diag::LogError, "LoadBuffer: surface format %d is not 32-bit",
                                     int(m_Format));
        return;
    }
    device::LockedRect locked;
    // CheckD3DResult returns true on failure, so a failed lock skips the copy. Flags 0 request a
    // plain lock whose bits can be read.
    if (CheckD3DResult(m_Texture->LockRect(0, &locked, nullptr, 0), "LockRect", diag::LogError))
        return;
    // The copy goes row by row because the pitch can exceed width * 4. In the packed buffer, row y
    // starts at word y * width.
    for (uint32_t y = 0; y < m_Height; ++y)
        std::memcpy(m_Buffer + size_t(y) * m_Width, static_cast<const uint8_t*>(locked.Bits) + size_t(y) * locked.Pitch,
                    size_t(m_Width) * 4);
    CheckD3DResult(m_Texture->UnlockRect(0), "UnlockRect", diag::LogError);
}

void CSurface::CommitBits()
{
    GetTexture();
    if (m_Texture && m_Buffer)
        UploadPixels(m_Buffer);
}

bool CSurface::UploadPixels(const uint32_t* pixels) { return Upload(pixels, m_Width, m_Height); }

bool CSurface::Upload(const void* pixels, uint32_t width, uint32_t height)
{
    // The size must match exactly; any other size is rejected before the texture is touched.
    if (!pixels || width != m_Width || height != m_Height)
        return false;
    GetTexture();
    if (!m_Texture)
        return false;
    device::LockedRect locked;
    // Discard is fine because every row is rewritten below.
    if (CheckD3DResult(m_Texture->LockRect(0, &locked, nullptr, device::LockNoSysLock | device::LockDiscard),
                       "LockRect", diag::LogError))
        return false;
    const RowLayout l = LayoutOf(m_Format, width, height);
    auto* dst = static_cast<uint8_t*>(locked.Bits);
    const auto* src = static_cast<const uint8_t*>(pixels);
    // When the pitch equals the packed row size, one copy covers all rows. For example, width 100
    // at 16 bits gives 200-byte rows; with a 256-byte pitch, row k lands at offset 256 * k.
    if (uint32_t(locked.Pitch) == l.rowBytes) {
        std::memcpy(dst, src, size_t(l.rows) * l.rowBytes);
    } else {
        for (uint32_t k = 0; k < l.rows; ++k)
            std::memcpy(dst + size_t(k) * locked.Pitch, src + size_t(k) * l.rowBytes, l.rowBytes);
    }
    return !CheckD3DResult(m_Texture->UnlockRect(0), "UnlockRect", diag::LogError);
}

// This skips GetTexture, so a surface without a texture is not loaded here.
void CSurface::ClearTexture()
{
    if (!m_Texture)
        return;
    device::LockedRect locked;
    if (CheckD3DResult(m_Texture->LockRect(0, &locked, nullptr, device::LockNoSysLock | device::LockDiscard),
                       "LockRect", diag::LogError))
        return;
    const RowLayout l = LayoutOf(m_Format, m_Width, m_Height);
    // Only rowBytes per row are zeroed, and any padding up to the pitch is left as it is.
    for (uint32_t k = 0; k < l.rows; ++k)
        std::memset(static_cast<uint8_t*>(locked.Bits) + size_t(k) * locked.Pitch, 0, l.rowBytes);
    CheckD3DResult(m_Texture->UnlockRect(0), "UnlockRect", diag::LogError);
}

// The list runs from the least recently touched surface at m_First to the newest at m_Last. An
// empty list gets this surface as its only entry, and the current tail stays put. Any other
// surface is unlinked if linked, then appended.
void CSurface::Touch(uint32_t time)
{
    m_LastUse = time;
    core::CTextureManager& m = *m_Manager;
    if (!m.m_First) {
        m.m_First = m.m_Last = this;
        m_Next = m_Prev = nullptr;
        m_InRecency = true;
        return;
    }
    if (m.m_Last == this)
        return;
    Unlink();
    m_Prev = m.m_Last;
    m_Next = nullptr;
    m.m_Last->m_Next = this;
    m.m_Last = this;
    m_InRecency = true;
}

// m_InRecency stops a second unlink. Removing the head or the tail moves the manager's m_First or
// m_Last.
void CSurface::Unlink()
{
    if (!m_InRecency)
        return;
    core::CTextureManager& m = *m_Manager;
    if (m_Prev)
        m_Prev->m_Next = m_Next;
    else
        m.m_First = m_Next;
    if (m_Next)
        m_Next->m_Prev = m_Prev;
    else
        m.m_Last = m_Prev;
    m_Next = m_Prev = nullptr;
    m_InRecency = false;
}

// ----- CSurfaceList ------------------------------------------------------------------------------

CSurface* CSurfaceList::Add(uint16_t width, uint16_t height, uint8_t flags)
{
    // The surface is built in place without a texture. The pointer stays valid until Purge removes
    // that element.
    return &m_Surfaces.emplace_back(m_Manager, width, height, flags);
}

// m_CreateFailed is set first and cleared only on success, so a surface that keeps failing logs
// once.
bool CSurfaceList::CreateTexture(CSurface* s)
{
    s->ReleaseTexture();
    // A surface that failed before fails quietly: it is asked for again in every frame.
    const bool reported = s->m_CreateFailed;
    s->m_CreateFailed = true;
    const device::Format format = DeviceFormat(s->m_Format);
    if (format == device::FmtUnknown) {
        if (!reported)
            diag::CLog::Instance().Write("texman", diag::LogError, "unknown format for windows texture: %d",
                                         int(s->m_Format));
        s->m_ByteSize = 0;
        return false;
    }
    device::IDevice* dev = Device();
    if (!dev) {
        if (!reported)
            diag::CLog::Instance().Write("texman", diag::LogError, "Create texture failed: no device");
        return false;
    }
    // Render targets use render-target usage in the default pool; all others use the managed pool.
    const bool target = s->m_Flags & CSurface::FlagRenderTarget;
    device::ITexture* texture = nullptr;
    const device::Result r = dev->CreateTexture(s->m_Width, s->m_Height, 1, target ? device::UsageRenderTarget : 0,
                                                format, target ? device::PoolDefault : device::PoolManaged, &texture);
    // A repeat failure is checked with Failed alone, so it is not logged again. A null texture
    // with a success result also counts as a failure.
    if ((reported ? device::Failed(r) : CheckD3DResult(r, "Create texture", diag::LogError)) || !texture) {
        // Nothing was made, so nothing is charged to the budget.
        s->m_ByteSize = 0;
        return false;
    }
    s->m_CreateFailed = false;
    s->m_Texture = texture;
    // ReleaseTexture later subtracts this same value.
    s->m_ByteSize = uint32_t(SurfaceByteSize(s->m_Format, s->m_Width, s->m_Height));
    m_Manager->AddVideoMemory(s->m_ByteSize);
    return true;
}

// Creates the texture if it is missing, then re-uploads any CPU copy. The upload result is
// ignored, so true only means that a texture exists.
bool CSurfaceList::Realize(CSurface* s)
{
    if (!s->m_Texture && !CreateTexture(s))
        return false;
    if (s->m_Buffer)
        s->UploadPixels(s->m_Buffer);
    return true;
}

void CSurfaceList::ReleaseAll()
{
    for (CSurface& s : m_Surfaces)
        s.ReleaseTexture();
}

void CSurfaceList::ReleaseRenderTargets()
{
    for (CSurface& s : m_Surfaces)
        if (s.m_Flags & CSurface::FlagRenderTarget)
            s.ReleaseTexture();
}

// Each on-demand surface is released and marked unloaded, and a later GetTexture loads it again.
void CSurfaceList::UnloadOnDemand()
{
    for (CSurface& s : m_Surfaces)
        if (s.m_Flags & CSurface::FlagOnDemand)
            s.Unload();
}

void CSurfaceList::Purge()
{
    // Removal runs the destructor, which releases and unlinks the surface, so pointers to purged
    // surfaces must not be used afterwards.
    m_Surfaces.remove_if([](const CSurface& s) { return s.m_UseCount == 0; });
}

CSurface* CSurfaceList::FindByTexture(const device::ITexture* texture)
{
    // m_Texture is tested first so that nothing gets loaded, but GetTexture still touches each
    // textured surface it compares.
    for (CSurface& s : m_Surfaces)
        if (s.m_Texture && s.GetTexture() == texture)
            return &s;
    return nullptr;
}

CSurface* CSurfaceList::FindByPath(const char* path)
{
    // A null path finds nothing; otherwise the first exact match is returned.
    if (!path)
        return nullptr;
    for (CSurface& s : m_Surfaces)
        if (std::strcmp(s.GetPath(), path) == 0)
            return &s;
    return nullptr;
}

} // namespace qz::graphics
