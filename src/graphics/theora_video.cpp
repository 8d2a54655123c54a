/*
 * Decodes Theora videos packet by packet on the calling thread into a picture buffer that is
 * uploaded to a surface. Load reads each stream's whole file through the game pack and opens a
 * CTheoraStream over it. It then measures the duration, rewinds every stream, and converts the
 * first frame before making a surface of that size. Update moves the current time on by the time
 * manager's frame time and marks a frame due. Draw then converts and uploads the decoded picture,
 * and decodes ahead until a frame reaches the current time. Stream 0, the colour stream, decides
 * the end of the data, and every other stream decodes one packet per colour packet so the streams
 * stay in step.
 */
#include "graphics/theora_video.h"

#include <algorithm>
#include <cstring>

#include "core/game_pack.h"
#include "core/time_manager.h"
#include "diag/log.h"
#include "graphics/surface.h"
#include "graphics/texture_manager.h"
#include "graphics/theora_video_stream.h"
#include "graphics/video_draw.h"
#include "graphics/video_sound_sink.h"

namespace qz::graphics {

namespace {
constexpr const char* kChannel = "graphics";
// Packets decoded and dropped after a start: the three header packets come round again.
constexpr int kDroppedPackets = 3;
} // namespace

// Copies up to `max` bytes from Cursor and answers 0 once Cursor reaches Size. Example: Size 100,
// Cursor 90, max 32 gives 10 bytes and leaves Cursor at 100.
size_t CTheoraVideo::Stream::ReadBytes(void* out, size_t max)
{
    const size_t n = Cursor < Size ? std::min<size_t>(max, Size - Cursor) : 0;
    if (n)
        std::memcpy(out, File + Cursor, n);
    Cursor += n;
    return n;
}

// Clamped to Size, so a seek past the end makes the next ReadBytes answer 0 instead of reading
// beyond the buffer.
void CTheoraVideo::Stream::SeekBytes(uint64_t position) { Cursor = size_t(std::min<uint64_t>(position, Size)); }

// Files of 64 KiB or more are read 32768 bytes at a time. Smaller ones are read in one eighth of
// the next power of two at or above their size. Example: 5000 bytes gives p 8192 and chunks of
// 1024; 3 bytes gives p 4 and 4/8 = 0, raised to 1.
uint32_t CTheoraVideo::ReadChunkSize(uint32_t fileSize)
{
    if (fileSize >= 65536)
        return 32768;
    // fileSize is below 65536 here, so p stops at 65536 at most and cannot overflow.
    uint32_t p = 1;
    while (p < fileSize)
        p <<= 1;
    // A file of a few bytes would get a chunk of 0, which reads nothing.
    return std::max<uint32_t>(p / 8, 1);
}

// The streams are made once and reused by every Load; only their buffers and decoders come and go.
CTheoraVideo::CTheoraVideo(int streams, core::CTimeManager* time)
    : m_Time(time ? time : &core::CTimeManager::Instance())
{
    for (int i = 0; i < streams; ++i)
        m_Streams.push_back(std::make_unique<Stream>());
}

CTheoraVideo::~CTheoraVideo() { Release(); }

uint32_t CTheoraVideo::GetFrameTime() const
{
    // The colour stream's time in seconds, truncated to ms, e.g. 1.2345 s gives 1234. It is 0 when
    // no decoder is open.
    const video::CTheoraStream* s = m_Streams[0]->Theora.get();
    return s ? uint32_t(s->GetFrameTime() * 1000.0) : 0;
}

bool CTheoraVideo::Load(const char* const* paths)
{
    // A video loaded before is released first, so its buffers, sound and surface are not lost.
    Release();
    core::CGamePack& pack = core::CGamePack::Instance();
    for (size_t i = 0; i < m_Streams.size(); ++i) {
        Stream& s = *m_Streams[i];
        uint32_t size = 0;
        // A null path counts as missing. A buffer that was read stays held by its Stream until
        // ReleaseDecoder returns it.
        const void* data = paths[i] ? pack.ReadFile(paths[i], &size) : nullptr;
        if (!data || size == 0) {
            if (data)
                pack.ReleaseFile(data);
            diag::CLog::Instance().Write(kChannel, diag::LogError, "video file '%s' is missing or empty",
                                         paths[i] ? paths[i] : "");
            // Returns the buffers of the streams read before this one.
            ReleaseDecoder();
            return false;
        }
        s.File = static_cast<const uint8_t*>(data);
        s.Size = size;
        s.Cursor = 0;
    }
    // A translucent video feeds both streams in the chunks of its alpha file.
    m_ChunkSize = ReadChunkSize(m_Streams.back()->Size);
    for (size_t i = 0; i < m_Streams.size(); ++i) {
        Stream& s = *m_Streams[i];
        // Each decoder reads from its own Stream, so Cursor is that decoder's read position in the
        // file.
        s.Theora = std::make_unique<video::CTheoraStream>(s, m_ChunkSize);
        if (!s.Theora->Open(false)) {
            diag::CLog::Instance().Write(kChannel, diag::LogError, "video file '%s' has no readable Theora track",
                                         paths[i]);
            ReleaseDecoder();
            return false;
        }
    }

    video::CTheoraStream& colour = *m_Streams[0]->Theora;
    const double end = colour.FindEndTime();
    // A negative end time counts as 0.
    m_Duration = uint32_t(std::max(end, 0.0) * 1000.0);
    const th_info& info = colour.GetInfo();
    // One frame's length is added so the last frame is shown for its full time. Example: end 9.96
    // s at 25/1 fps gives 9960 + 40 = 10000 ms.
    if (m_Duration > 0 && info.fps_numerator > 0)
        m_Duration += uint32_t(1000.0 / info.fps_numerator * info.fps_denominator);
    // Every stream starts again from the top of its file, so colour and alpha stay paired.
    for (auto& s : m_Streams)
        s->Theora->Restart(false);
    m_CurrentTime = 0;

    // This must come before the decoding below, which does nothing while not loaded. Load's
    // Release has also cleared m_Loop, so a video that ends here is released, and CycleAfterEnd
    // only holds when it is called after Load.
    m_Loaded = true;
    DecodeAndDrop(kDroppedPackets);
    NextPacket();
    if (!m_Loaded || !Convert()) {
        diag::CLog::Instance().Write(kChannel, diag::LogError, "video '%s' gives no picture%s", paths[0],
                                     m_Streams.size() > 1 ? " (colour and alpha sizes differ?)" : "");
        Release();
        return false;
    }
    // The first Draw uploads this first converted frame.
    m_FrameDue = true;
    m_EndOfStream = false;

    if (!m_Surface) {
        // The size comes from the converted picture; the surface takes 16-bit sizes, so larger
        // pictures are refused.
        if (m_PictureWidth == 0 || m_PictureHeight == 0 || m_PictureWidth > 0xFFFF || m_PictureHeight > 0xFFFF ||
            !(m_Surface = core::CTextureManager::Instance().CreateSurface(uint16_t(m_PictureWidth),
                                                                        uint16_t(m_PictureHeight)))) {
            diag::CLog::Instance().Write(kChannel, diag::LogError, "no surface of %ux%u for video '%s'",
                                         m_PictureWidth, m_PictureHeight, paths[0]);
            Release();
            return false;
        }
        m_Texture = CTexture(m_Surface, 0, 0);
    }
    return true;
}

void CTheoraVideo::DecodeAndDrop(int count)
{
    // Decodes `count` packets in every stream without converting them and ignores the results.
    for (int i = 0; i < count && m_Loaded; ++i)
        for (auto& s : m_Streams)
            s->Theora->DecodeFrame();
}

bool CTheoraVideo::NextPacket()
{
    if (!m_Loaded)
        return false;
    // Only the colour stream's result counts. A looping video keeps its decoder at the end so that
    // Draw can seek back, while any other video is released here.
    const video::CTheoraStream::Result r = m_Streams[0]->Theora->DecodeFrame();
    if (r == video::CTheoraStream::Result::EndOfData) {
        if (!m_Loop)
            ReleaseDecoder();
        m_EndOfStream = true;
        return false;
    }
    for (size_t i = 1; i < m_Streams.size(); ++i)
        m_Streams[i]->Theora->DecodeFrame();
    // False for any result other than a decoded frame, even though the data goes on.
    return r == video::CTheoraStream::Result::Decoded;
}

void CTheoraVideo::ReleaseDecoder()
{
    if (m_Sound) {
        VideoSoundSink().Stop(m_Sound);
        m_Sound = 0;
    }
    core::CGamePack& pack = core::CGamePack::Instance();
    for (auto& s : m_Streams) {
        s->Theora.reset();
        if (s->File)
            pack.ReleaseFile(s->File);
        s->File = nullptr;
        s->Size = 0;
        s->Cursor = 0;
    }
    m_Picture.clear();
    m_Picture.shrink_to_fit();
    m_PictureWidth = m_PictureHeight = 0;
    m_CurrentTime = 0;
    m_Duration = 0;
    m_PauseCount = 0;
    m_FrameDue = false;
    m_EndOfStream = false;
    m_Loaded = false;
    m_Loop = false;
    m_ChunkSize = 0;
}

void CTheoraVideo::Release()
{
    ReleaseDecoder();
    if (m_Surface) {
        m_Texture.Release();
        m_Surface = nullptr;
        // The texture gives up the surface before the manager purges the surfaces no longer in
        // use.
        core::CTextureManager::Instance().PurgeUnusedSurfaces();
    }
}

bool CTheoraVideo::AttachSound(const char* name)
{
    if (!m_Loaded || !name)
        return false;
    IVideoSoundSink& sink = VideoSoundSink();
    // The sound replaced would otherwise play on with nobody to stop it.
    if (m_Sound)
        sink.Stop(m_Sound);
    // A looping video plays its sound endlessly (-1), any other once; CycleAfterEnd changes the
    // count later.
    m_Sound = sink.Play(name, m_Loop ? -1 : 1);
    return m_Sound != 0;
}

void CTheoraVideo::Update()
{
    // While paused or unloaded, time stands still.
    if (!m_Loaded || m_PauseCount != 0)
        return;
    // The frame time is clamped at 0, so a negative value never winds the video back.
    m_CurrentTime += uint32_t(std::max(m_Time->GetFrameTime(), 0));
    // Example: last frame at 40 ms, current time 30 + 16 = 46 > 40, so a frame is due.
    if (m_CurrentTime > GetFrameTime() && !m_EndOfStream)
        m_FrameDue = true;
}

void CTheoraVideo::Draw(CRenderer* renderer, float x, float y, float width, float height)
{
    if (!m_Loaded)
        return;
    if (m_FrameDue && CanConvert()) {
        // The upload happens only when the picture buffer holds exactly as many pixels as the
        // surface.
        if (Convert() && m_Surface && m_Picture.size() == size_t(m_Surface->GetWidth()) * m_Surface->GetHeight())
            m_Surface->UploadPixels(m_Picture.data());
        // Decodes until a frame reaches the current time; that frame is shown at the next due
        // Draw. Example: current 100 ms at 40 ms frames decodes 80 (too early) and then 120
        // (stops).
        while (!m_EndOfStream) {
            if (!NextPacket())
                break; // the end of the data, or a packet the decoder rejects
            if (GetFrameTime() >= m_CurrentTime)
                break;
        }
        m_FrameDue = false;
        // A looping video that hit the end of its data is moved to the time manager's frame time.
        if (m_Loop && m_EndOfStream)
            MoveToTime(uint32_t(std::max(m_Time->GetFrameTime(), 0)));
    }
    if (!m_Surface)
        return;
    // Negative sizes, as passed by the three-argument Draw, stand for the surface's own size.
    if (width < 0)
        width = m_Surface->GetWidth();
    if (height < 0)
        height = m_Surface->GetHeight();
    DrawVideoTexture(renderer, &m_Texture, x, y, width, height);
}

void CTheoraVideo::DecodeUntil(uint32_t time)
{
    // Ends at the end of the data too: a looping video keeps its decoder there.
    while (m_Loaded && !m_EndOfStream && GetFrameTime() < time)
        NextPacket();
}

void CTheoraVideo::MoveToTime(uint32_t ms)
{
    // Times past the duration, the current time itself, and unloaded videos are ignored.
    if (!m_Loaded || ms > m_Duration || ms == m_CurrentTime)
        return;
    // The sound takes seconds, e.g. 1500 ms gives 1.5.
    if (m_Sound)
        VideoSoundSink().SetPosition(m_Sound, float(ms) / 1000.0f);
    if (ms > m_CurrentTime) {
        m_CurrentTime = ms;
        DecodeUntil(ms);
    } else {
        // Going back restarts every stream from the top of its file, drops the headers, and
        // decodes forward from there.
        for (auto& s : m_Streams)
            s->Theora->Restart(false);
        m_EndOfStream = false;
        DecodeAndDrop(kDroppedPackets);
        m_CurrentTime = ms;
        DecodeUntil(ms);
    }
    // A video that is not looping and reaches its end while decoding was released by NextPacket.
    if (!m_Loaded)
        return;
    m_FrameDue = true;
    // Cleared even when a looping video stopped at the end, so that Update can mark frames due
    // again.
    m_EndOfStream = false;
}

void CTheoraVideo::Pause()
{
    // Pauses nest: only the first pause holds the sound, and only the Resume that brings the count
    // back to 0 frees it.
    if (++m_PauseCount == 1 && m_Sound)
        VideoSoundSink().Pause(m_Sound, true);
}

void CTheoraVideo::Resume()
{
    if (--m_PauseCount == 0 && m_Sound)
        VideoSoundSink().Pause(m_Sound, false);
}

void CTheoraVideo::CycleAfterEnd(bool loop)
{
    m_Loop = loop;
    if (m_Sound)
        VideoSoundSink().SetRepeatCount(m_Sound, loop ? -1 : 1);
}

unsigned CTheoraVideo::GetWidth() const { return m_Surface ? m_Surface->GetWidth() : 0; }

unsigned CTheoraVideo::GetHeight() const { return m_Surface ? m_Surface->GetHeight() : 0; }

} // namespace qz::graphics
