#include "platforms/video/video_clip.h"

#include <algorithm>
#include <cmath>

#include "platforms/video/theora_stream.h"
#include "platforms/video/video_manager.h"
#include "platforms/video/ycbcr.h"

namespace qz::video {

// The stream reads its bytes from the clip's data source.
class ByteSourceAdapter : public IByteSource {
public:
    explicit ByteSourceAdapter(TheoraDataSource& source) : m_Source(source) {}
    size_t ReadBytes(void* out, size_t max) override
    {
        const int n = m_Source.Read(out, int(std::min<size_t>(max, 1 << 20)));
        return n > 0 ? size_t(n) : 0;
    }
    void SeekBytes(uint64_t position) override { m_Source.Seek(position); }
    uint64_t SizeBytes() const override { return m_Source.GetSize(); }

private:
    TheoraDataSource& m_Source;
};

namespace {
constexpr size_t kReadChunk = 16384;
// Consecutive packets the decoder may reject before the clip counts as ended.
constexpr int kMaxBadPackets = 64;
} // namespace

TheoraVideoClip::TheoraVideoClip(TheoraVideoManager* manager, TheoraDataSource* source, int precached)
    : m_Manager(manager), m_Source(source)
{
    m_Name = m_Source ? m_Source->GetName() : std::string();
    m_Frames.resize(size_t(std::max(precached, 2)));
    m_Slots.assign(m_Frames.size(), Slot::Free);
}

TheoraVideoClip::~TheoraVideoClip()
{
    m_Audio.reset();
    m_Stream.reset();
    m_Bytes.reset();
}

bool TheoraVideoClip::Load(TheoraAudioInterfaceFactory* factory)
{
    if (!m_Source)
        return false;
    m_Bytes = std::make_unique<ByteSourceAdapter>(*m_Source);
    m_Stream = std::make_unique<CTheoraStream>(*m_Bytes, kReadChunk);
    if (!m_Stream->Open(factory != nullptr))
        return false;
    const th_info& info = m_Stream->GetInfo();
    m_Width = int(info.pic_width);
    m_Height = int(info.pic_height);
    if (m_Width <= 0 || m_Height <= 0)
        return false;
    m_FrameDuration = m_Stream->GetFrameDuration();
    m_Fps = m_FrameDuration > 0.0 ? float(1.0 / m_FrameDuration) : 0.0f;
    m_Stream->FindEndTime();
    m_FramesInFile = m_Stream->GetEndFrame() + 1;
    m_Duration = double(std::max<int64_t>(m_FramesInFile, 0)) * m_FrameDuration;
    if (!m_Stream->Restart(true))
        return false;
    for (TheoraVideoFrame& frame : m_Frames) {
        frame.m_Pixels.assign(size_t(m_Width) * size_t(m_Height), 0);
        frame.m_Width = m_Width;
        frame.m_Height = m_Height;
    }
    if (m_Stream->HasSound() && factory) {
        m_SoundChannels = m_Stream->GetSoundChannels();
        m_Audio.reset(factory->CreateInstance(this, m_SoundChannels, m_Stream->GetSoundRate()));
    }
    return true;
}

int TheoraVideoClip::GetNumReadyFrames() const
{
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return int(m_Ready.size());
}

float TheoraVideoClip::GetTimePosition() const
{
    const double t = m_Timer->GetTime();
    if (m_Duration <= 0.0)
        return float(t);
    if (m_AutoRestart)
        return float(std::fmod(std::max(t, 0.0), m_Duration));
    return float(std::min(t, m_Duration));
}

bool TheoraVideoClip::IsDone() const
{
    if (m_AutoRestart || !m_Ended)
        return false;
    std::lock_guard<std::mutex> lock(m_QueueLock);
    return m_Ready.empty() && m_Timer->GetTime() >= m_Duration;
}

TheoraVideoFrame* TheoraVideoClip::GetNextFrame()
{
    // A tenth of a millisecond of slack: a float timer summed from frame steps may fall a hair
    // short of a frame's time.
    const double now = double(m_Timer->GetTime()) + 1e-4;
    m_Now = now;
    bool dropped = false;
    TheoraVideoFrame* frame = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        // A frame is dropped when the next one is due too, or when its time has passed (a jump
        // of the timer): the worker then decodes on from the timer's time.
        while (!m_Ready.empty() &&
               ((m_Ready.size() >= 2 && m_Frames[m_Ready[1]].m_Time <= now) ||
                m_Frames[m_Ready.front()].m_Time + m_FrameDuration <= now)) {
            m_Slots[m_Ready.front()] = Slot::Free;
            m_Ready.pop_front();
            dropped = true;
        }
        if (!m_Ready.empty() && m_Frames[m_Ready.front()].m_Time <= now)
            frame = &m_Frames[m_Ready.front()];
    }
    if (dropped)
        m_Manager->Wake();
    return frame;
}

void TheoraVideoClip::PopFrame()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        if (m_Ready.empty())
            return;
        m_Slots[m_Ready.front()] = Slot::Free;
        m_Ready.pop_front();
    }
    m_Manager->Wake();
}

bool TheoraVideoClip::NeedsDecoding() const
{
    if (m_Ended || !m_Stream)
        return false;
    std::lock_guard<std::mutex> lock(m_QueueLock);
    for (Slot s : m_Slots)
        if (s == Slot::Free)
            return true;
    return false;
}

bool TheoraVideoClip::DecodeNextFrame()
{
    std::lock_guard<std::mutex> decode(m_DecodeLock);
    if (m_Ended || !m_Stream)
        return false;
    size_t slot = m_Slots.size();
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        for (size_t i = 0; i < m_Slots.size(); ++i) {
            if (m_Slots[i] == Slot::Free) {
                m_Slots[i] = Slot::Filling;
                slot = i;
                break;
            }
        }
    }
    if (slot == m_Slots.size())
        return false;
    const bool got = DecodeOne(m_Now.load(), slot);
    std::lock_guard<std::mutex> lock(m_QueueLock);
    if (got) {
        m_Slots[slot] = Slot::Ready;
        m_Ready.push_back(slot);
    } else {
        m_Slots[slot] = Slot::Free;
    }
    return got;
}

// Decodes until a frame still showing after `from` (clip seconds) is found, and converts it into
// the slot. Sound is decoded up to the end of each frame. Decode lock held.
bool TheoraVideoClip::DecodeOne(double from, size_t slot)
{
    int bad = 0;
    bool restarted = false;
    for (;;) {
        const CTheoraStream::Result r = m_Stream->DecodeFrame();
        if (r == CTheoraStream::Result::EndOfData) {
            // A restart that meets the end again at once has nothing to play.
            if (!m_AutoRestart || restarted || !m_Stream->Restart(true)) {
                m_Ended = true;
                return false;
            }
            restarted = true;
            ++m_Loop;
            continue;
        }
        if (r == CTheoraStream::Result::BadPacket) {
            if (++bad >= kMaxBadPackets) {
                m_Ended = true;
                return false;
            }
            continue;
        }
        bad = 0;
        restarted = false;
        const int64_t index = std::max<int64_t>(m_Stream->GetFrameIndex(), 0);
        const double start = double(index) * m_FrameDuration;
        const double loopStart = double(m_Loop) * m_Duration;
        if (m_Audio || m_Stream->HasSound()) {
            TheoraAudioInterface* audio = m_Audio.get();
            m_Stream->DecodeSound(start + m_FrameDuration, [audio](float** channels, int samples) {
                if (audio)
                    audio->InsertData(channels, samples);
            });
        }
        if (loopStart + start + m_FrameDuration <= from)
            continue;
        th_ycbcr_buffer picture;
        const th_info& info = m_Stream->GetInfo();
        TheoraVideoFrame& frame = m_Frames[slot];
        if (!m_Stream->GetPicture(picture) ||
            !RegionFits(picture, int(info.pic_x), int(info.pic_y), m_Width, m_Height))
            continue;
        ConvertPicture(picture, int(info.pic_x), int(info.pic_y), m_Width, m_Height, frame.m_Pixels.data(), m_Width);
        frame.m_Time = loopStart + start;
        frame.m_Number = index;
        return true;
    }
}

void TheoraVideoClip::SeekLocked(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueLock);
        for (Slot& s : m_Slots)
            s = Slot::Free;
        m_Ready.clear();
    }
    m_Loop = 0;
    m_Ended = false;
    if (!m_Stream || !m_Stream->Restart(true)) {
        m_Ended = true;
        return;
    }
    if (seconds > 0.0) {
        // The first frame kept is the one showing at `seconds`.
        if (DecodeOne(seconds, 0)) {
            std::lock_guard<std::mutex> lock(m_QueueLock);
            m_Slots[0] = Slot::Ready;
            m_Ready.push_back(0);
        }
    }
}

void TheoraVideoClip::Seek(float seconds)
{
    const double target = m_Duration > 0.0 ? std::clamp(double(seconds), 0.0, m_Duration) : 0.0;
    {
        std::lock_guard<std::mutex> decode(m_DecodeLock);
        // The worker decodes on from m_Now as soon as the lock is free: it must find the new time
        // there, or it fills the queue with frames from the old one.
        m_Now = target;
        SeekLocked(target);
    }
    m_Timer->Seek(float(target));
    m_Manager->Wake();
}

void TheoraVideoClip::Stop()
{
    Seek(0.0f);
    m_Timer->Stop();
}

} // namespace qz::video
