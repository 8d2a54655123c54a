#pragma once
#include <cstddef>
#include <memory>

#include "misc/threading.h"
#include "platforms/al/openal.h"

namespace qz::sound {

// What a channel streams from: one file at a time, decoded into interleaved signed 16-bit PCM
// (one or two channels). The sound module's Ogg Vorbis decoder is the one the program installs.
class IChannelDecoder {
public:
    virtual ~IChannelDecoder() = default;
    // Reads the data file; false when it is missing or not a stream this decoder plays.
    virtual bool Open(const char* path) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool IsAtEnd() const = 0;
    virtual bool Rewind() = 0;
    // Decodes up to `bytes` bytes (whole frames) into `out`.
    virtual size_t Read(void* out, size_t bytes) = 0;
    virtual bool SeekTime(double seconds) = 0;
    virtual int GetRate() const = 0;
    virtual bool IsStereo() const = 0;
    // Seconds.
    virtual double GetDuration() const = 0;
    // Part of the open file could not be decoded and was skipped.
    virtual bool IsDamaged() const { return false; }
};

// Makes the decoder of one channel; `blockBytes` is the most one Read is asked for.
using ChannelDecoderFactory = std::unique_ptr<IChannelDecoder> (*)(unsigned blockBytes);
// Channels made (or given OpenAL objects again) after this get their decoders from `factory`;
// without one a channel has no decoder and opens nothing. Install it before the pool is made.
void SetChannelDecoderFactory(ChannelDecoderFactory factory);

// One streaming voice: an OpenAL source fed by four buffers used as a ring, refilled from one
// decoder. Busy while the decoder holds a file.
class COpenALChannel {
public:
    enum State { Playing = 0, Paused = 1, Stopped = 2 };
    static constexpr int kBufferCount = 4;
    static constexpr int kBlockBytes = 8192;

    COpenALChannel();
    ~COpenALChannel();
    COpenALChannel(const COpenALChannel&) = delete;
    COpenALChannel& operator=(const COpenALChannel&) = delete;

    bool Open(const char* path);
    void Release();
    bool IsBusy() const;
    // The file playing could not be decoded whole (its decoder skipped damaged parts).
    bool IsStreamDamaged();
    void Start();
    void Pause();
    void Unpause();
    void Stop();
    bool IsStopped() const { return m_State == Stopped; }
    State GetState() const { return m_State; }
    void CheckFinished();
    void Refill();
    void SetLooping(bool loop) { m_Loop = loop; }
    void SetGain(float gain);
    double GetPosition();
    void Seek(double seconds);
    double GetDuration();
    size_t ReadBlock(void* buffer, size_t bytes);

    // Device change: Suspend takes the channel lock and keeps it until Resume.
    void Suspend();
    void Resume();

    // For tests: the source's queue length and gain.
    int GetQueuedBuffers();
    float GetGain();

private:
    void CreateObjects();   // decoder, source and buffers, when a device is open
    void DeleteAlObjects(); // source and buffers
    void StartLocked();
    void StopLocked();
    void SeekLocked(double seconds);
    double GetPositionLocked();

    std::unique_ptr<IChannelDecoder> m_Decoder;
    al::BufferId m_Buffers[kBufferCount] = {0, 0, 0, 0};
    int m_RingIndex = -1;
    al::SourceId m_Source = 0;
    bool m_HasAlObjects = false;
    volatile State m_State = Stopped;
    volatile bool m_Loop = false;
    float m_Gain = 1.0f;
    double m_PlayedTime = 0.0;
    bool m_ResumeFlag = false;
    State m_SavedState = Stopped;
    double m_SavedPlayedTime = 0.0;
    int m_SavedTime = 0;
    misc::CCriticalSection m_Lock;
};

} // namespace qz::sound
