#pragma once
// Theora videos decoded frame by frame on the main thread into a texture, without the video kit:
// the shared part of COpaqueVideo (one stream) and CTranslucentVideo (colour and alpha streams).
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/texture.h"

namespace qz::core {
class CTimeManager;
}

namespace qz::graphics {

class CRenderer;
class CSurface;

class CTheoraVideo {
public:
    virtual ~CTheoraVideo();
    CTheoraVideo(const CTheoraVideo&) = delete;
    CTheoraVideo& operator=(const CTheoraVideo&) = delete;

    // Stops the sound, returns the file buffers and the decoders, and the texture's surface.
    void Release();
    // Plays the declared sound with the video (looping with it); false when not loaded or when
    // no sound started.
    bool AttachSound(const char* name);
    CTexture* GetTexture() { return &m_Texture; }
    void Draw(CRenderer* renderer, float x, float y) { Draw(renderer, x, y, -1.0f, -1.0f); }
    void Draw(CRenderer* renderer, float x, float y, float width, float height);
    void Update();
    uint32_t GetTime() const { return m_CurrentTime; }
    uint32_t GetDuration() const { return m_Duration; }
    void Pause();
    void Resume();
    void MoveToTime(uint32_t ms);
    void CycleAfterEnd(bool loop);
    virtual unsigned GetWidth() const;
    virtual unsigned GetHeight() const;

    bool IsLoaded() const { return m_Loaded; }
    bool IsFrameDue() const { return m_FrameDue; }
    bool IsEndOfStream() const { return m_EndOfStream; }
    int GetPauseCount() const { return m_PauseCount; }
    uint32_t GetSoundHandle() const { return m_Sound; }
    uint32_t GetChunkSize() const { return m_ChunkSize; }
    // Frame time of the last decoded frame (ms).
    uint32_t GetFrameTime() const;
    const std::vector<uint32_t>& GetPictureBuffer() const { return m_Picture; }

    // Bytes fed to the Ogg layer at a time for a file of this size.
    static uint32_t ReadChunkSize(uint32_t fileSize);

protected:
    // `streams`: 1 for an opaque video, 2 for colour and alpha; `time` (the process-wide time
    // manager when null) gives the frame time of Update.
    CTheoraVideo(int streams, core::CTimeManager* time);
    bool Load(const char* const* paths);
    // The decoder's picture into the picture buffer; false when there is none to convert.
    virtual bool Convert() = 0;
    // Whether a due Draw may convert at all (the opaque video needs its buffer first).
    virtual bool CanConvert() const { return true; }
    // Defined in graphics/theora_video_stream.h, for the videos' sources only: it keeps the
    // Ogg, Theora and Vorbis headers out of this one.
    struct Stream;
    Stream& GetStream(int i) { return *m_Streams[size_t(i)]; }
    const Stream& GetStream(int i) const { return *m_Streams[size_t(i)]; }
    int GetStreamCount() const { return int(m_Streams.size()); }

    std::vector<uint32_t> m_Picture;
    uint32_t m_PictureWidth = 0;
    uint32_t m_PictureHeight = 0;

private:
    bool NextPacket();
    // The decoder part of Release: sound, streams, file buffers, picture buffer.
    void ReleaseDecoder();
    void DecodeUntil(uint32_t time);
    void DecodeAndDrop(int count);

    std::vector<std::unique_ptr<Stream>> m_Streams;
    core::CTimeManager* m_Time;
    CSurface* m_Surface = nullptr;
    CTexture m_Texture;
    uint32_t m_ChunkSize = 0;
    uint32_t m_CurrentTime = 0;
    uint32_t m_Duration = 0;
    int m_PauseCount = 0;
    bool m_FrameDue = false;
    bool m_EndOfStream = false;
    bool m_Loaded = false;
    bool m_Loop = false;
    uint32_t m_Sound = 0;
};

} // namespace qz::graphics
