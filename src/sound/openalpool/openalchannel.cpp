/*
 * Streams one decoded file through an OpenAL source using a fixed ring of buffers. Start primes
 * the buffers and queues them. Refill is polled to put each played buffer back with fresh data and
 * add its length to the played time, and CheckFinished is polled to notice the end. Every public
 * call takes m_Lock, and the Locked variants expect it to be held already. Around a device change,
 * Suspend saves the position that was heard and deletes the AL objects while keeping the lock, and
 * Resume recreates them and seeks back.
 */
#include "sound/openalpool/openalchannel.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "sound/openalpool/openalpool.h"

namespace qz::sound {

namespace {

// Read on the device-change thread too, when a channel gets its objects back.
std::atomic<ChannelDecoderFactory> g_DecoderFactory{nullptr};

// Converts bytes to seconds at 2 bytes per sample: 17640 bytes of stereo at 44100 Hz is 17640 / (4
// * 44100) = 0.1 s.
double BlockSeconds(int bytes, bool stereo, int rate)
{
    if (rate <= 0 || bytes <= 0)
        return 0.0;
    return double(bytes) / double((stereo ? 4 : 2) * rate);
}

} // namespace

void SetChannelDecoderFactory(ChannelDecoderFactory factory) { g_DecoderFactory = factory; }

COpenALChannel::COpenALChannel()
{
    if (al::HasDevice())
        CreateObjects();
}

COpenALChannel::~COpenALChannel()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    if (m_Decoder)
        m_Decoder->Close();
    m_Decoder.reset();
    DeleteAlObjects();
}

void COpenALChannel::CreateObjects()
{
    // The decoder is made once, and only when a factory has been set; a channel built before that
    // gets its decoder on a later CreateObjects, such as the one in Resume.
    if (!m_Decoder) {
        if (const ChannelDecoderFactory factory = g_DecoderFactory.load())
            m_Decoder = factory(kBlockBytes);
    }
    if (m_HasAlObjects || !al::HasContext())
        return;
    m_Source = al::GenSource();
    QZ_CHECK_AL();
    al::GenBuffers(kBufferCount, m_Buffers);
    QZ_CHECK_AL();
    m_HasAlObjects = true;
    // A source made after a device change starts at full gain: give it the sound's gain back.
    al::SetGain(m_Source, m_Gain);
    QZ_CHECK_AL();
}

void COpenALChannel::DeleteAlObjects()
{
    if (!m_HasAlObjects)
        return;
    al::DeleteSource(m_Source);
    QZ_CHECK_AL();
    al::DeleteBuffers(kBufferCount, m_Buffers);
    QZ_CHECK_AL();
    m_Source = 0;
    for (al::BufferId& b : m_Buffers)
        b = 0;
    m_HasAlObjects = false;
}

bool COpenALChannel::Open(const char* path)
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    if (!m_Decoder)
        return false;
    m_Decoder->Close();
    const bool opened = m_Decoder->Open(path);
    m_PlayedTime = 0.0;
    return opened;
}

void COpenALChannel::Release()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    if (!IsBusy())
        return;
    StopLocked();
    m_Decoder->Close();
    m_PlayedTime = 0.0;
    m_Loop = false;
    m_Gain = 1.0f;
}

bool COpenALChannel::IsBusy() const { return m_Decoder && m_Decoder->IsOpen(); }

bool COpenALChannel::IsStreamDamaged()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    return m_Decoder && m_Decoder->IsDamaged();
}

void COpenALChannel::Start()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    StartLocked();
}

void COpenALChannel::StartLocked()
{
    if (m_State != Stopped || !m_HasAlObjects || !IsBusy())
        return;
    const bool stereo = m_Decoder->IsStereo();
    const int rate = m_Decoder->GetRate();
    // m_RingIndex is the buffer that will finish playing next; buffers are queued in ring order
    // starting from it.
    m_RingIndex = 0;
    uint8_t block[kBlockBytes];
    for (int i = 0; i < kBufferCount; ++i) {
        const size_t n = ReadBlock(block, sizeof(block));
        if (n == 0) {
            // If the very first read yields nothing, no buffer is queued, the ring index stays -1
            // and the state stays Stopped.
            if (i == 0) {
                m_RingIndex = -1;
                return;
            }
            break;
        }
        al::BufferData(m_Buffers[i], stereo, block, int(n), rate);
        QZ_CHECK_AL();
        al::QueueBuffers(m_Source, 1, &m_Buffers[i]);
        QZ_CHECK_AL();
    }
    al::Play(m_Source);
    QZ_CHECK_AL();
    m_State = Playing;
}

void COpenALChannel::Pause()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    if (m_State != Playing || !m_HasAlObjects)
        return;
    al::Pause(m_Source);
    QZ_CHECK_AL();
    m_State = Paused;
}

void COpenALChannel::Unpause()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    if (m_State != Paused || !m_HasAlObjects)
        return;
    al::Play(m_Source);
    QZ_CHECK_AL();
    m_State = Playing;
}

void COpenALChannel::Stop()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    StopLocked();
}

void COpenALChannel::StopLocked()
{
    m_State = Stopped;
    if (m_HasAlObjects) {
        al::Stop(m_Source);
        QZ_CHECK_AL();
        // After a stop every queued buffer counts as processed.
        const int n = al::GetBuffersProcessed(m_Source);
        QZ_CHECK_AL();
        const int r = m_RingIndex;
        // The processed buffers start at the ring index and may wrap: with r = kBufferCount - 1
        // and n = 2, one comes off the end of the array and one from index 0.
        if (n > 0 && r != -1) {
            if (r + n <= kBufferCount) {
                al::UnqueueBuffers(m_Source, n, &m_Buffers[r]);
                QZ_CHECK_AL();
            } else {
                al::UnqueueBuffers(m_Source, kBufferCount - r, &m_Buffers[r]);
                QZ_CHECK_AL();
                al::UnqueueBuffers(m_Source, n - (kBufferCount - r), &m_Buffers[0]);
                QZ_CHECK_AL();
            }
        }
    }
    m_RingIndex = -1;
    m_PlayedTime = 0.0;
}

void COpenALChannel::CheckFinished()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    if (m_Loop || !m_HasAlObjects || m_State == Stopped)
        return;
    const al::SourceState state = al::GetSourceState(m_Source);
    QZ_CHECK_AL();
    // A stopped source while the decoder still has data means it ran dry, which Refill restarts;
    // the channel is done only at the decoder's end.
    if (state == al::SourceState::Stopped && (!m_Decoder || m_Decoder->IsAtEnd()))
        m_State = Stopped;
}

void COpenALChannel::Refill()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    if (!m_HasAlObjects || !IsBusy())
        return;
    const int processed = al::GetBuffersProcessed(m_Source);
    QZ_CHECK_AL();
    if (processed <= 0 || m_RingIndex == -1)
        return;
    const bool stereo = m_Decoder->IsStereo();
    const int rate = m_Decoder->GetRate();
    uint8_t block[kBlockBytes];
    bool requeued = false;
    for (int i = 0; i < processed; ++i) {
        const al::BufferId buffer = m_Buffers[m_RingIndex];
        const int size = al::GetBufferSize(buffer);
        QZ_CHECK_AL();
        // The buffer's length is added before the buffer is reused, so the position stays equal to
        // the played time plus the offset inside the queue.
        m_PlayedTime += BlockSeconds(size, stereo, rate);
        al::UnqueueBuffers(m_Source, 1, &buffer);
        QZ_CHECK_AL();
        const size_t n = ReadBlock(block, sizeof(block));
        if (n > 0) {
            al::BufferData(buffer, stereo, block, int(n), rate);
            QZ_CHECK_AL();
            al::QueueBuffers(m_Source, 1, &buffer);
            QZ_CHECK_AL();
            requeued = true;
        } else if (m_Loop) {
            m_State = Stopped;
            return;
        }
        // The ring index advances even when no data was left, so it keeps pointing at the oldest
        // buffer still queued.
        m_RingIndex = (m_RingIndex + 1) % kBufferCount;
    }
    if (requeued && m_State == Playing) {
        const al::SourceState state = al::GetSourceState(m_Source);
        QZ_CHECK_AL();
        if (state == al::SourceState::Stopped) {
            al::Play(m_Source); // it ran dry before this pass
            QZ_CHECK_AL();
        }
    }
}

void COpenALChannel::SetGain(float gain)
{
    // Locked, unlike the other setters: a device change may be replacing the source right now.
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    // Stored so that CreateObjects can set it on a source made after a device change.
    m_Gain = gain;
    if (!m_HasAlObjects)
        return;
    al::SetGain(m_Source, gain);
    QZ_CHECK_AL();
}

float COpenALChannel::GetGain()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    return m_HasAlObjects ? al::GetGain(m_Source) : 0.0f;
}

int COpenALChannel::GetQueuedBuffers()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    return m_HasAlObjects ? al::GetBuffersQueued(m_Source) : 0;
}

double COpenALChannel::GetPosition()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    return GetPositionLocked();
}

double COpenALChannel::GetPositionLocked()
{
    float offset = 0.0f;
    if (m_HasAlObjects && !al::GetSecOffset(m_Source, &offset))
        offset = 0.0f;
    // The source's offset counts only into the buffers still queued; m_PlayedTime holds the
    // buffers already unqueued.
    return double(offset) + m_PlayedTime;
}

void COpenALChannel::Seek(double seconds)
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    SeekLocked(seconds);
}

void COpenALChannel::SeekLocked(double seconds)
{
    StopLocked();
    if (!IsBusy())
        return;
    // When SeekTime fails, including for times under a millisecond, the file restarts from 0.
    if (m_Decoder->SeekTime(seconds)) {
        m_PlayedTime = seconds;
    } else {
        m_PlayedTime = 0.0;
        m_Decoder->Rewind();
    }
    // Starts playing whatever the state was before; Resume pauses again where that is needed.
    StartLocked();
}

double COpenALChannel::GetDuration()
{
    std::lock_guard<misc::CCriticalSection> lock(m_Lock);
    return m_Decoder ? m_Decoder->GetDuration() : 0.0;
}

size_t COpenALChannel::ReadBlock(void* buffer, size_t bytes)
{
    if (!m_Decoder || !m_Decoder->IsOpen())
        return 0;
    // A finished file that does not loop yields 0, which Start and Refill treat as the end.
    if (!m_Loop && m_Decoder->IsAtEnd())
        return 0;
    size_t n = m_Decoder->Read(buffer, bytes);
    // At the loop point the decoder rewinds and the same call reads from the start, so the buffer
    // does not come back empty.
    if (n == 0 && m_Loop && m_Decoder->IsAtEnd() && m_Decoder->Rewind())
        n = m_Decoder->Read(buffer, bytes);
    return n;
}

void COpenALChannel::Suspend()
{
    // Every Suspend needs its Resume; until then, calls on this channel from other threads wait.
    m_Lock.Enter(); // held until Resume
    m_ResumeFlag = false;
    if (!m_HasAlObjects)
        return;
    if (m_State != Stopped) {
        // The whole position, the offset inside the current buffer included, so that playback
        // goes on where it was heard; a paused channel comes back paused.
        m_ResumeFlag = true;
        m_SavedState = m_State;
        m_SavedPlayedTime = GetPositionLocked();
        // m_SavedTime is pool time in milliseconds, used to add the time that passed while the
        // channel was suspended.
        m_SavedTime = PoolTimeMs();
        StopLocked();
    }
    DeleteAlObjects();
}

void COpenALChannel::Resume()
{
    if (al::HasContext()) {
        CreateObjects();
        if (m_ResumeFlag && IsBusy()) {
            double position = m_SavedPlayedTime;
            if (m_SavedState == Playing)
                position += double(PoolTimeMs() - m_SavedTime) / 1000.0;
            const double duration = m_Decoder->GetDuration();
            if (m_Loop && duration > 0.0)
                position = std::fmod(position, duration);
            SeekLocked(position);
            // SeekLocked left the channel playing, so a channel that was paused is paused again.
            if (m_SavedState == Paused && m_State == Playing) {
                al::Pause(m_Source);
                QZ_CHECK_AL();
                m_State = Paused;
            }
        }
    }
    // Without a context the AL objects are not made and the saved position is dropped.
    m_ResumeFlag = false;
    m_Lock.Leave();
}

} // namespace qz::sound
