/*
 * CTextureManager builds one CSurface per surface record of the texture dump and one CTexture per
 * image record, then serves textures by id through the dump's index, whose positions match the
 * texture array. Surfaces get their pixels through LoadSurfaceData, which loads PVR files or
 * decodes other image files straight into a locked device texture. Video memory reported by
 * surfaces is tallied, and passing the limit unloads on-demand surfaces from the least recently
 * used end of the recency list until usage falls to the unload target. A preload list filled by
 * prefix is worked through in PreloadStep within a real-time budget per call, and a holder
 * registered with Direct3D releases textures or render targets when the device asks.
 */
#include "graphics/texture_manager.h"

#include <cstring>
#include <string_view>

#include "diag/log.h"
#include "graphics/direct3d.h"
#include "graphics/pvr.h"
#include "graphics/texture_info.h"
#include "graphics/textures_bindump.h"
#include "misc/imagelib/imagefile.h"
#include "misc/imagelib/imagelib.h"
#include "misc/string.h"
#include "core/time_manager.h"
#include "platforms/os/clock.h"

namespace qz::core {

namespace {

constexpr const char* kChannel = "texman";

// Run-time surfaces all point at this record: an empty path.
const SurfaceInfo& EmptySurfaceInfo()
{
    // The memset zeroes every field and the placement new then gives Path a constructed empty
    // state over those bytes, with its hash updated to match.
    static const SurfaceInfo info = [] {
        SurfaceInfo s;
        std::memset(static_cast<void*>(&s), 0, sizeof(s));
        new (&s.Path) StringA120();
        s.Path.UpdateHash();
        return s;
    }();
    return info;
}

bool Contains(const char* text, const char* part)
{
    // A null text contains nothing, so a missing path fails every extension test.
    return text && std::string_view(text).find(part) != std::string_view::npos;
}

uint32_t DefaultFrameClock() { return uint32_t(CTimeManager::Instance().GetTime()); }
double DefaultRealClock() { return double(CTimeManager::Instance().GetRealTime()); }

// Decodes an image file straight into the surface's locked texture, when the sizes agree.
class CLockedSurfaceTarget : public misc::imagelib::IPixelTarget {
public:
    explicit CLockedSurfaceTarget(graphics::CSurface* surface) : m_Surface(surface) {}
    // Refuses, and records the refusal, when the decoded size differs from the surface, the format
    // code is not 1 or no device texture exists; a failed lock or unusable pitch returns null
    // without that mark, so LoadSurfaceData reports those as errors.
    uint32_t* Begin(uint32_t width, uint32_t height, size_t& pitchWords) override
    {
        device::ITexture* t = m_Surface->PeekTexture();
        if (width != m_Surface->GetWidth() || height != m_Surface->GetHeight() || m_Surface->GetFormat() != 1 || !t) {
            m_SizeRefused = true;
            return nullptr;
        }
        device::LockedRect locked;
        if (graphics::CheckD3DResult(t->LockRect(0, &locked, nullptr, device::LockNoSysLock | device::LockDiscard),
                                     "LockRect", diag::LogError))
            return nullptr;
        // The pitch must be positive, a whole number of 32-bit words and hold a full row: a
        // 100-pixel row needs at least 400 bytes. The rect is unlocked here because End unlocks
        // only when m_Locked is set.
        if (locked.Pitch <= 0 || locked.Pitch % 4 != 0 || uint32_t(locked.Pitch) < width * 4) {
            t->UnlockRect(0);
            return nullptr;
        }
        m_Locked = true;
        // Pitch in words lets the decoder step over rows padded beyond the width.
        pitchWords = size_t(locked.Pitch) / 4;
        return static_cast<uint32_t*>(locked.Bits);
    }
    void End(bool) override
    {
        if (m_Locked)
            graphics::CheckD3DResult(m_Surface->PeekTexture()->UnlockRect(0), "UnlockRect", diag::LogError);
        m_Locked = false;
    }
    bool SizeRefused() const { return m_SizeRefused; }

private:
    graphics::CSurface* m_Surface;
    bool m_Locked = false;
    bool m_SizeRefused = false;
};

} // namespace

CTextureManager& CTextureManager::Instance()
{
    // Never destroyed: textures refer into the dump, which outlives static destruction order.
    static auto* instance = new CTextureManager();
    return *instance;
}

// Registered so the device's release calls reach this manager through ReleaseDeviceObjects; the
// destructor removes it.
CTextureManager::CTextureManager() : m_Surfaces(this) { graphics::CDirect3D::Instance()->AddDeviceObjectHolder(&m_DeviceHolder); }

void CTextureManager::CDeviceHolder::ReleaseDeviceObjects(bool renderTargetsOnly)
{
    if (renderTargetsOnly)
        m_Owner->ReleaseRenderTargets();
    else
        m_Owner->ReleaseAllTextures();
}

CTextureManager::~CTextureManager()
{
    graphics::CDirect3D::Instance()->RemoveDeviceObjectHolder(&m_DeviceHolder);
    // Textures go before surfaces, since each texture drops a use count on its surface when
    // released.
    m_Textures.reset();
    m_Surfaces.Items().clear();
}

void CTextureManager::SetClocks(FrameClock frame, RealClock real)
{
    m_FrameClock = frame;
    m_RealClock = real;
}

uint32_t CTextureManager::FrameTime() const { return m_FrameClock ? m_FrameClock() : DefaultFrameClock(); }

double CTextureManager::RealTime() const { return m_RealClock ? m_RealClock() : DefaultRealClock(); }

void CTextureManager::BuildTextureInformation(CTexturesBindump* dump)
{
    // Runs once: a second call, a null dump or an empty dump leaves everything as it is.
    if (m_InformationBuilt || !dump || !dump->HasData())
        return;
    m_Dump = dump;
    m_InformationBuilt = true;
    const uint32_t start = os::TickCount();

    const uint32_t surfaceCount = dump->SurfaceCount();
    std::vector<graphics::CSurface*> bySurface(surfaceCount, nullptr);
    const SurfaceInfo* records = dump->Surfaces();
    for (uint32_t i = 0; i < surfaceCount; ++i) {
        const SurfaceInfo& r = records[i];
        uint8_t flags = uint8_t(r.Flags);
        // With all-on-demand set, every surface starts unloaded and can be evicted by
        // UnloadLeastRecentlyUsed.
        if (m_AllOnDemand)
            flags |= graphics::CSurface::FlagOnDemand | graphics::CSurface::FlagUnloaded;
        graphics::CSurface* s;
        // Localized files take their size and format from the file itself instead of the record; a
        // file whose size cannot be read gets 0 by 0, and a PVR one also format 0.
        if (misc::imagelib::IsLocalizedFile(r.Path.c_str())) {
            uint32_t w = 0, h = 0;
            uint8_t format = 1;
            if (Contains(r.Path.c_str(), ".pvr")) {
                if (!graphics::GetPvrInfo(r.Path.c_str(), &w, &h, &format))
                    w = h = format = 0;
            } else if (!misc::imagelib::GetImageSize(r.Path.c_str(), w, h)) {
                w = h = 0;
            }
            s = m_Surfaces.Add(uint16_t(w), uint16_t(h), flags);
            s->SetFormat(format);
            s->SetLocalized(true);
        } else {
            s = m_Surfaces.Add(r.Width, r.Height, flags);
            s->SetFormat(uint8_t(r.Format & 0xFF));
        }
        s->SetDescription(&r);
        bySurface[i] = s;
    }

    m_TextureCount = dump->ImageCount();
    m_Textures.reset(new graphics::CTexture[m_TextureCount]);
    const TextureIndexEntry* index = dump->Index();
    for (size_t i = 0; i < m_TextureCount; ++i) {
        const TextureInfo* info = dump->Info(&index[i]);
        // bySurface is filled in the order of the dump's surface table, so the record's surface
        // offset maps to its surface through that index.
        graphics::CSurface* s = bySurface[dump->SurfaceIndex(info->SurfaceOffset)];
        graphics::CTexture& t = m_Textures[i];
        t.SetSurface(s);
        // Localized images get an owned one-frame record sized to the surface, halved when the
        // path contains "_2!", so a 512 by 256 surface gives 256 by 128; the id is copied so
        // GetItemId and the alpha masks still find the image. Other images borrow the dump record.
        if (s->IsLocalized()) {
            const bool half = Contains(s->GetPath(), "_2!");
            TextureInfo* own = TextureInfo::CreateSingle(uint16_t(half ? s->GetWidth() / 2 : s->GetWidth()),
                                                         uint16_t(half ? s->GetHeight() / 2 : s->GetHeight()));
            own->Id = info->Id;
            own->Id.UpdateHash();
            t.SetRecord(own, true);
        } else {
            t.SetRecord(info, false);
        }
    }
    diag::CLog::Instance().Write(kChannel, diag::LogTrace, "Texture information created in %dms",
                                 int(os::TickCount() - start));
}

graphics::CTexture* CTextureManager::GetItem(const char* id)
{
    return const_cast<graphics::CTexture*>(static_cast<const CTextureManager*>(this)->GetItem(id));
}

const graphics::CTexture* CTextureManager::GetItem(const char* id) const
{
    if (!id || !*id || !m_InformationBuilt || !m_Dump)
        return nullptr;
    // Ids longer than a record holds cannot be in the dump; cutting them could find another image.
    if (std::strlen(id) > 87)
        return nullptr;
    const StringA88 key(id);
    const TextureIndexEntry* e = m_Dump->Find(key);
    if (!e)
        return nullptr;
    // BuildTextureInformation filled m_Textures in index order, so an entry's position in the
    // index is its texture's position.
    const size_t position = size_t(e - m_Dump->Index());
    return position < m_TextureCount ? &m_Textures[position] : nullptr;
}

const char* CTextureManager::GetItemId(const graphics::CTexture* texture) const
{
    if (!texture || !texture->GetRecord())
        return "";
    return texture->GetRecord()->Id.c_str();
}

graphics::CSurface* CTextureManager::CreateSurface(uint16_t width, uint16_t height)
{
    graphics::CSurface* s = m_Surfaces.Add(width, height, 0);
    s->SetDescription(&EmptySurfaceInfo());
    // The surface stays in the list even when device texture creation fails; only the null return
    // tells the caller.
    return m_Surfaces.CreateTexture(s) ? s : nullptr;
}

graphics::CSurface* CTextureManager::CreateRenderTargetSurface(uint16_t width, uint16_t height)
{
    graphics::CSurface* s = m_Surfaces.Add(width, height, graphics::CSurface::FlagRenderTarget);
    s->SetDescription(&EmptySurfaceInfo());
    return m_Surfaces.CreateTexture(s) ? s : nullptr;
}

void CTextureManager::PreloadSurfacesByPrefix(const char* prefix)
{
    // Any running preload is dropped first; a prefix that matches no known surface leaves the list
    // empty.
    StopSurfacesPreloading();
    struct Collect {
        CTextureManager* self;
        std::vector<graphics::CSurface*> found;
    } collect{this, {}};
    // Files whose path names no surface in the list are skipped.
    misc::imagelib::EnumDataFiles(prefix ? prefix : "", [](void* user, const char* name) {
        auto* c = static_cast<Collect*>(user);
        if (graphics::CSurface* s = c->self->m_Surfaces.FindByPath(name))
            c->found.push_back(s);
    }, &collect);
    if (!collect.found.empty()) {
        m_Preload = std::move(collect.found);
        m_PreloadNext = 0;
    }
}

void CTextureManager::StopSurfacesPreloading()
{
    m_Preload.clear();
    m_PreloadNext = 0;
}

void CTextureManager::PreloadStep()
{
    if (m_Preload.empty())
        return;
    const double start = RealTime();
    // Loads at least one surface per call, then more while under kPreloadBudgetMs of real time:
    // with each load taking 4 ms, a call loads three surfaces, stopping at 12 ms.
    do {
        m_Preload[m_PreloadNext++]->GetTexture();
    } while (m_PreloadNext < m_Preload.size() && RealTime() - start < kPreloadBudgetMs);
    // Clearing the finished list makes IsPreloading false.
    if (m_PreloadNext >= m_Preload.size())
        StopSurfacesPreloading();
}

void CTextureManager::UnloadAllOnDemandSurfaces() { m_Surfaces.UnloadOnDemand(); }

void CTextureManager::PurgeUnusedSurfaces()
{
    // A preload list must not keep pointers to destroyed surfaces.
    StopSurfacesPreloading();
    m_Surfaces.Purge();
}

void CTextureManager::ReleaseAllTextures() { m_Surfaces.ReleaseAll(); }

void CTextureManager::ReleaseRenderTargets() { m_Surfaces.ReleaseRenderTargets(); }

graphics::CSurface* CTextureManager::FindSurfaceByTexture(const device::ITexture* texture)
{
    return m_Surfaces.FindByTexture(texture);
}

void CTextureManager::LoadSurfaceData(graphics::CSurface* s)
{
    auto& log = diag::CLog::Instance();
    // Read before Realize so that a surface whose creation had already failed is not reported
    // again.
    const bool reported = s->m_CreateFailed;
    if (!m_Surfaces.Realize(s)) {
        if (!reported)
            log.Write(kChannel, diag::LogError, "Can't create surface");
        return;
    }
    if (s->GetBuffer())
        return;
    const char* path = s->GetPath();
    if (Contains(path, ".pvr")) {
        if (!graphics::LoadPvr(path, s)) {
            log.Write(kChannel, diag::LogError, "Cannot load surface data with pvrimagecontainer: \"%s\"", path);
            s->ClearTexture();
        }
        return;
    }
    // Run-time surfaces carry the empty path, so they have no file to load.
    if (!*path)
        return;
    CLockedSurfaceTarget target(s);
    if (!misc::imagelib::LoadImageTo(path, target)) {
        // A decoded size other than the surface's uploads nothing; only a failed decode is reported.
        if (!target.SizeRefused())
            log.Write(kChannel, diag::LogError, "Cannot load surface data with imagelib: \"%s\"", path);
        s->ClearTexture();
    }
}

void CTextureManager::AddVideoMemory(uint32_t bytes)
{
    m_VideoMemory += bytes;
    // Each addition past m_Limit starts an eviction pass down to m_UnloadTarget: with the
    // defaults, reaching 130 MiB unloads surfaces until at most 96 MiB remain or the list runs
    // out.
    if (m_VideoMemory > m_Limit)
        UnloadLeastRecentlyUsed();
}

void CTextureManager::SubtractVideoMemory(uint32_t bytes) { m_VideoMemory -= bytes; }

void CTextureManager::UnloadLeastRecentlyUsed()
{
    const uint32_t now = FrameTime();
    // Starts from m_First, the least recently used end, so older surfaces go first; the walk stops
    // as soon as usage is at or below the target.
    graphics::CSurface* s = m_First;
    while (s && m_VideoMemory > m_UnloadTarget) {
        // The next link is read before Unload, so the walk continues even if unloading changes the
        // links of s.
        graphics::CSurface* next = s->m_Next;
        // Surfaces drawn in this frame stay: their textures are already handed to the batcher.
        if ((s->GetFlags() & graphics::CSurface::FlagOnDemand) && s->GetLastUse() != now)
            s->Unload();
        s = next;
    }
}

} // namespace qz::core
