/*
 * Plays Theora videos through the video kit's manager. Each CVideoPlayer reads whole files through
 * the game pack into CMemMapDataSource objects, makes one colour clip and possibly an alpha clip,
 * and creates a surface of the picture's size. Update moves the clips on by the player's own
 * timer, takes the next decoded frame, and writes it into the surface. The alpha comes from the
 * alpha clip's frame or from the frame's lower half. The kit is shared through a weak pointer and
 * kept alive by the players' shared pointers. The player constructed last is the target of
 * PauseCurrent and ResumeCurrent.
 */
#include "graphics/video_player.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/game_pack.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "graphics/surface.h"
#include "graphics/texture_manager.h"
#include "graphics/video_draw.h"
#include "graphics/video_sound_sink.h"
#include "platforms/video/video_manager.h"

namespace qz::graphics {

namespace {

constexpr const char* kChannel = "graphics";

// A whole file read through the game pack, served to the kit.
class CMemMapDataSource : public video::TheoraDataSource {
public:
    // Returns the file buffer to the game pack.
    ~CMemMapDataSource() override { Close(); }

    // Reads the whole file (language folder first, pack then disk); false when it is missing.
    bool Open(const char* path)
    {
        // A second Open first returns the buffer of the first.
        Close();
        uint32_t size = 0;
        m_Data = static_cast<const uint8_t*>(core::CGamePack::Instance().ReadFile(path, &size));
        m_Size = m_Data ? size : 0;
        m_Position = 0;
        return m_Data != nullptr;
    }
    // Copies up to `bytes` bytes from the current position; a request of 0 or less, or a read at
    // the end, gives 0. Example: size 1000, position 900, 4096 asked gives 100.
    int Read(void* output, int bytes) override
    {
        if (bytes <= 0 || m_Position >= m_Size)
            return 0;
        const uint32_t n = std::min<uint32_t>(uint32_t(bytes), m_Size - m_Position);
        std::memcpy(output, m_Data + m_Position, n);
        m_Position += n;
        return int(n);
    }
    std::string GetName() const override { return "memmap"; }
    // Clamped to the size, so the narrowing to 32 bits keeps the value and later reads answer 0.
    void Seek(uint64_t position) override { m_Position = uint32_t(std::min<uint64_t>(position, m_Size)); }
    uint64_t GetSize() const override { return m_Size; }
    uint64_t Tell() const override { return m_Position; }

private:
    void Close()
    {
        if (m_Data)
            core::CGamePack::Instance().ReleaseFile(m_Data);
        m_Data = nullptr;
        m_Size = m_Position = 0;
    }

    uint32_t m_Size = 0;
    uint32_t m_Position = 0;
    const uint8_t* m_Data = nullptr;
};

// Each sound interface copies this volume when it is made, so a change reaches only interfaces
// made after it.
float g_SoundVolume = 100.0f;
// The player constructed last; it is cleared only when that same player is destroyed.
CVideoPlayer* g_Current = nullptr;
// Weak, so the kit dies with the last player that holds it.
std::weak_ptr<video::TheoraVideoManager> g_Kit;

// The sound track of a video, handed to the video sound sink's stream; where the sink offers
// none (the sound layer has no video streams yet), the interface stays inert and the decoded
// samples are dropped.
class CBassInterface : public video::TheoraAudioInterface {
public:
    CBassInterface(video::TheoraVideoClip* clip, int channels, int frequency)
        : TheoraAudioInterface(clip, channels, frequency),
          m_Buffer(size_t(std::max(channels, 0)) * size_t(std::max(frequency, 0))), m_Volume(g_SoundVolume),
          m_Sink(VideoSoundSink()), m_Stream(m_Sink.CreateStream(frequency, channels))
    {
    }
    ~CBassInterface() override
    {
        if (m_Stream)
            m_Sink.FreeStream(m_Stream);
    }
    void InsertData(float** channels, int samples) override
    {
        // Without a sink stream the samples are dropped.
        if (!m_Stream || samples <= 0)
            return;
        // Interleaved, at most one second a call.
        const int n = std::min(samples, m_Frequency);
        // Interleaves the per-channel arrays. Example: 2 channels and 1000 samples give L0, R0,
        // L1, R1 and so on, 2000 floats, and 8000 bytes handed to the sink.
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < m_Channels; ++c)
                m_Buffer[size_t(i) * size_t(m_Channels) + size_t(c)] = channels[c][i];
        m_Sink.PutStreamData(m_Stream, m_Buffer.data(), int(size_t(n) * size_t(m_Channels) * sizeof(float)));
    }
    bool HasStream() const { return m_Stream != nullptr; }
    float GetVolume() const { return m_Volume; }

private:
    std::vector<float> m_Buffer;
    float m_Volume;
    // The sink of the stream's whole life (the kit may call from its worker thread).
    IVideoSoundSink& m_Sink;
    void* m_Stream;
};

class CBassInterfaceFactory : public video::TheoraAudioInterfaceFactory {
public:
    video::TheoraAudioInterface* CreateInstance(video::TheoraVideoClip* clip, int channels, int frequency) override
    {
        return new CBassInterface(clip, channels, frequency);
    }
};

std::shared_ptr<video::TheoraVideoManager> TakeKit(video::TheoraVideoManager*& manager)
{
    // First reuses a kit that another player still holds.
    std::shared_ptr<video::TheoraVideoManager> kit = g_Kit.lock();
    if (!kit) {
        // A manager made elsewhere is used without being held, so the returned pointer is null and
        // m_Kit stays empty.
        if (video::TheoraVideoManager* existing = video::TheoraVideoManager::GetSingletonPtr()) {
            manager = existing; // made by someone else, who keeps it
            return nullptr;
        }
        kit = std::make_shared<video::TheoraVideoManager>(1);
        kit->SetAudioInterfaceFactory(new CBassInterfaceFactory);
        g_Kit = kit;
    }
    // `manager` is set on every path.
    manager = kit.get();
    return kit;
}

} // namespace

CVideoPlayer::CVideoPlayer(core::CGroupTimer* group)
{
    // Constructing a player also makes it the current one below.
    m_Timer = group ? group->AttachTimer() : core::CTimeManager::Instance().AttachTimer();
    m_Kit = TakeKit(m_Manager);
    g_Current = this;
}

CVideoPlayer::~CVideoPlayer()
{
    if (g_Current == this)
        g_Current = nullptr;
    // The clips are destroyed through the manager before m_Kit is dropped, because the last shared
    // pointer destroys the kit and the manager with it.
    Release();
    if (m_Timer)
        m_Timer->Destroy();
    m_Texture.Release();
    m_Manager = nullptr;
    m_Kit.reset(); // the last player stops the kit's worker
}

CVideoPlayer* CVideoPlayer::GetCurrent() { return g_Current; }

bool CVideoPlayer::LoadColour(const char* path, bool packedAlpha)
{
    // Any video loaded before is released first.
    Release();
    auto* source = new CMemMapDataSource;
    if (!path || !source->Open(path)) {
        delete source;
        diag::CLog::Instance().Write(kChannel, diag::LogError, "video file '%s' not found", path ? path : "");
        return false;
    }
    m_ColourClip = m_Manager->CreateVideoClip(source, video::TH_ARGB_WORDS);
    if (!m_ColourClip) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "video file '%s' is not a Theora video", path);
        return false;
    }
    const int width = m_ColourClip->GetWidth();
    // A packed video's picture is the upper half of the frame, e.g. 320×481 gives 320×240.
    const int height = packedAlpha ? m_ColourClip->GetHeight() / 2 : m_ColourClip->GetHeight();
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        !(m_Surface = core::CTextureManager::Instance().CreateSurface(uint16_t(width), uint16_t(height)))) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "no surface of %dx%d for video '%s'", width, height,
                                     path);
        Release();
        return false;
    }
    // Transparent black until the first frame arrives.
    const std::vector<uint32_t> clear(size_t(width) * size_t(height), 0);
    m_Surface->UploadPixels(clear.data());
    m_Texture = CTexture(m_Surface, 0, 0);
    m_Surface->IncUseCount();
    // Set last: every failure path above ends with this still false.
    m_PackedAlpha = packedAlpha;
    return true;
}

bool CVideoPlayer::LoadFromFile(const char* path) { return LoadColour(path, false); }

bool CVideoPlayer::LoadFromFileAlpha(const char* path) { return LoadColour(path, true); }

bool CVideoPlayer::LoadFromFile(const char* colourPath, const char* alphaPath)
{
    // The colour video is loaded first, and any failure of the alpha video releases it too, so the
    // player ends empty.
    if (!LoadFromFile(colourPath))
        return false;
    auto* source = new CMemMapDataSource;
    if (!alphaPath || !source->Open(alphaPath)) {
        delete source;
        diag::CLog::Instance().Write(kChannel, diag::LogError, "video file '%s' not found", alphaPath ? alphaPath : "");
        Release();
        return false;
    }
    m_AlphaClip = m_Manager->CreateVideoClip(source, video::TH_ARGB_WORDS);
    // The alpha picture is read pixel for pixel beside the colour one: it must be as large.
    if (!m_AlphaClip || m_AlphaClip->GetWidth() != m_ColourClip->GetWidth() ||
        m_AlphaClip->GetHeight() != m_ColourClip->GetHeight()) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "alpha video '%s' does not fit colour video '%s'",
                                     alphaPath, colourPath);
        Release();
        return false;
    }
    return true;
}

void CVideoPlayer::Update()
{
    if (!m_ColourClip)
        return;
    // Only this player's clips move, by its own timer: a paused timer group holds the video.
    const float delta = m_Timer ? float(m_Timer->GetFrameDelta()) / 1000.0f : 0.0f;
    m_ColourClip->GetTimer()->Update(delta);
    if (m_AlphaClip)
        m_AlphaClip->GetTimer()->Update(delta);
    if (!m_Surface)
        return;
    video::TheoraVideoFrame* frame = m_ColourClip->GetNextFrame();
    // With no decoded frame ready, the surface keeps its last picture.
    if (!frame)
        return;
    const uint32_t* colour = frame->GetBuffer();
    const size_t w = size_t(frame->GetWidth());
    if (m_AlphaClip) {
        if (video::TheoraVideoFrame* alphaFrame = m_AlphaClip->GetNextFrame()) {
            const size_t n = size_t(m_Surface->GetWidth()) * m_Surface->GetHeight();
            if (!m_Surface->GetBuffer())
                m_Surface->CreateBuffer();
            uint32_t* out = m_Surface->GetBuffer();
            const uint32_t* alpha = alphaFrame->GetBuffer();
            // All three pixel counts must agree, otherwise the frame pair is skipped but still
            // popped.
            if (out && n == w * size_t(frame->GetHeight()) && n == size_t(alphaFrame->GetWidth()) * alphaFrame->GetHeight()) {
                for (size_t i = 0; i < n; ++i)
                    out[i] = (alpha[i] >> 16) << 24 | (colour[i] & 0xFFFFFF);
                m_Surface->CommitBits();
            }
            m_AlphaClip->PopFrame();
        }
    } else if (m_PackedAlpha) {
        if (!m_Surface->GetBuffer())
            m_Surface->CreateBuffer();
        uint32_t* out = m_Surface->GetBuffer();
        // Whole rows: an odd height leaves its last row out rather than overrun the surface.
        const size_t n = w * size_t(frame->GetHeight() / 2);
        if (out && n == size_t(m_Surface->GetWidth()) * m_Surface->GetHeight()) {
            for (size_t i = 0; i < n; ++i)
                out[i] = (colour[i + n] >> 16) << 24 | (colour[i] & 0xFFFFFF);
            m_Surface->CommitBits();
        }
    } else {
        // A plain video's frame has the surface's size, so it is uploaded as it is.
        m_Surface->UploadPixels(colour);
    }
    // The frame is popped only once it has been written.
    m_ColourClip->PopFrame();
}

void CVideoPlayer::Draw(CRenderer* renderer, float x, float y)
{
    if (m_ColourClip)
        Draw(renderer, x, y, float(GetWidth()), float(GetHeight()));
}

void CVideoPlayer::Draw(CRenderer* renderer, float x, float y, float width, float height)
{
    if (m_Surface && m_ColourClip)
        DrawVideoTexture(renderer, &m_Texture, x, y, width, height);
}

int CVideoPlayer::GetWidth() const { return m_ColourClip ? m_ColourClip->GetWidth() : 0; }

int CVideoPlayer::GetHeight() const
{
    if (!m_ColourClip)
        return 0;
    return m_PackedAlpha ? m_ColourClip->GetHeight() / 2 : m_ColourClip->GetHeight();
}

bool CVideoPlayer::IsTransparent(int x, int y) const
{
    // Only videos with alpha answer this, and only after Update has built the surface's pixel
    // buffer.
    if (!m_ColourClip || (!m_AlphaClip && !m_PackedAlpha) || !m_Surface || !m_Surface->GetBuffer())
        return false;
    if (x < 0 || y < 0 || x >= m_Surface->GetWidth() || y >= m_Surface->GetHeight())
        return false;
    // A pixel whose alpha byte is 0 is transparent; points outside the surface are not.
    return m_Surface->GetBuffer()[size_t(y) * m_Surface->GetWidth() + size_t(x)] < 0x1000000u;
}

// The clip's seconds become milliseconds.
float CVideoPlayer::GetTime() const { return m_ColourClip ? m_ColourClip->GetTimePosition() * 1000.0f : 0.0f; }

float CVideoPlayer::GetDuration() const { return m_ColourClip ? m_ColourClip->GetDuration() * 1000.0f : 0.0f; }

void CVideoPlayer::Release()
{
    // Keeps the timer and the kit, so the same player can load again.
    if (m_Manager) {
        m_Manager->DestroyVideoClip(m_ColourClip);
        m_Manager->DestroyVideoClip(m_AlphaClip);
    }
    m_ColourClip = nullptr;
    m_AlphaClip = nullptr;
    if (m_Surface) {
        // The pixel buffer, the texture and the use count are all given back before the surface is
        // forgotten.
        m_Surface->DropBuffer();
        m_Texture.Release();
        m_Surface->DecUseCount();
        m_Surface = nullptr;
    }
    m_PackedAlpha = false;
}

// The alpha clip pauses with the colour clip, so the two stay paired.
void CVideoPlayer::PauseCurrent()
{
    // Acts only on the player constructed last, while it lives and has a colour clip.
    if (!g_Current || !g_Current->m_ColourClip)
        return;
    g_Current->m_ColourClip->Pause();
    if (g_Current->m_AlphaClip)
        g_Current->m_AlphaClip->Pause();
}

void CVideoPlayer::ResumeCurrent()
{
    if (!g_Current || !g_Current->m_ColourClip)
        return;
    g_Current->m_ColourClip->Play();
    if (g_Current->m_AlphaClip)
        g_Current->m_AlphaClip->Play();
}

// Takes effect for sound interfaces made after the call.
void CVideoPlayer::SetSoundVolume(float volume) { g_SoundVolume = volume; }

float CVideoPlayer::GetSoundVolume() { return g_SoundVolume; }

} // namespace qz::graphics
