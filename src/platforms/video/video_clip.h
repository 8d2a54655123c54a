#pragma once
// One video of the kit: its file is decoded ahead on the manager's worker thread into a small
// queue of frames; the main thread takes the frame that is due by the clip's timer.
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platforms/video/audio_interface.h"
#include "platforms/video/data_source.h"
#include "platforms/video/timer.h"

namespace qz::video {

class CTheoraStream;
class TheoraVideoManager;

// Output modes: 2 gives one 32-bit word per pixel, A8R8G8B8 (red in bits 16..23, alpha 255).
enum TheoraOutputMode { TH_ARGB_WORDS = 2 };

class TheoraVideoFrame {
public:
    uint32_t* GetBuffer() { return m_Pixels.data(); }
    const uint32_t* GetBuffer() const { return m_Pixels.data(); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    // Seconds on the clip's timer at which the frame is shown.
    double GetTimeToDisplay() const { return m_Time; }
    // Index in the file (from 0).
    int64_t GetFrameNumber() const { return m_Number; }

private:
    friend class TheoraVideoClip;
    std::vector<uint32_t> m_Pixels;
    int m_Width = 0;
    int m_Height = 0;
    double m_Time = 0.0;
    int64_t m_Number = 0;
};

class TheoraVideoClip {
public:
    ~TheoraVideoClip();
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    const std::string& GetName() const { return m_Name; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    float GetFPS() const { return m_Fps; }
    int GetOutputMode() const { return TH_ARGB_WORDS; }
    // Seconds: the whole video, and the place of the clip's timer within it.
    float GetDuration() const { return float(m_Duration); }
    float GetTimePosition() const;
    int GetNumPrecachedFrames() const { return int(m_Frames.size()); }
    int GetNumReadyFrames() const;
    bool HasSound() const { return m_SoundChannels > 0; }
    TheoraAudioInterface* GetAudioInterface() const { return m_Audio.get(); }

    // The frame due by the timer (frames whose successor is due too are dropped), or null when
    // none is. Hand it back with PopFrame once it has been used.
    TheoraVideoFrame* GetNextFrame();
    void PopFrame();

    TheoraTimer* GetTimer() const { return m_Timer; }
    // Another clock for the clip (not owned); null goes back to the clip's own.
    void SetTimer(TheoraTimer* timer) { m_Timer = timer ? timer : &m_OwnTimer; }
    void Pause() { m_Timer->Pause(); }
    void Play() { m_Timer->Play(); }
    bool IsPaused() const { return m_Timer->IsPaused(); }
    // Starts again from the first frame when the data ends.
    void SetAutoRestart(bool restart) { m_AutoRestart = restart; }
    bool GetAutoRestart() const { return m_AutoRestart; }
    // A clip that does not restart is done once its last frame has been shown for its time.
    bool IsDone() const;
    // Drops the decoded frames and decodes again from `seconds` (frames before it are decoded
    // without being kept); 0 goes back to the start.
    void Seek(float seconds);
    // Back to the start, paused.
    void Stop();

private:
    friend class TheoraVideoManager;
    enum class Slot { Free, Filling, Ready };

    TheoraVideoClip(TheoraVideoManager* manager, TheoraDataSource* source, int precached);
    // Reads the headers and the duration; false when the file is not a Theora video.
    bool Load(TheoraAudioInterfaceFactory* factory);
    // Worker side: true when a free slot waits and the data has not ended.
    bool NeedsDecoding() const;
    // Decodes one frame into a free slot; false when nothing was done.
    bool DecodeNextFrame();
    bool DecodeOne(double from, size_t slot);
    void SeekLocked(double seconds);

    TheoraVideoManager* m_Manager;
    std::string m_Name;
    std::unique_ptr<TheoraDataSource> m_Source;
    std::unique_ptr<class ByteSourceAdapter> m_Bytes;
    std::unique_ptr<CTheoraStream> m_Stream;
    std::unique_ptr<TheoraAudioInterface> m_Audio;
    int m_SoundChannels = 0;
    int m_Width = 0;
    int m_Height = 0;
    float m_Fps = 0.0f;
    double m_FrameDuration = 0.0;
    double m_Duration = 0.0;
    int64_t m_FramesInFile = 0;

    TheoraTimer m_OwnTimer;
    TheoraTimer* m_Timer = &m_OwnTimer;
    std::atomic<bool> m_AutoRestart{false};

    // Decoding state: the stream, the loop count and the end flag, under m_DecodeLock.
    std::mutex m_DecodeLock;
    int64_t m_Loop = 0;
    std::atomic<bool> m_Ended{false};
    // The frames, under m_QueueLock; m_Ready lists ready slots in display order.
    mutable std::mutex m_QueueLock;
    std::vector<TheoraVideoFrame> m_Frames;
    std::vector<Slot> m_Slots;
    std::deque<size_t> m_Ready;
    // The timer's time at the last look, so the worker skips pictures that are already late.
    std::atomic<double> m_Now{0.0};
    // Set while the worker decodes this clip (manager's lock).
    bool m_Busy = false;
};

} // namespace qz::video
