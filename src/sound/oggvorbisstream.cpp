/*
 * Decodes Vorbis audio held in memory into 16-bit PCM. InitStream reads the three headers through
 * the page reader and builds the libvorbis decoder; Read then pulls packets on demand and converts
 * the decoded floats to samples. SeekTime binary-searches pages by granule position, then decodes
 * and discards up to the exact frame, while GetDuration scans backward from the end with a second
 * reader. Failures and Rewind tear the decoder down through ClearDecoder, which keeps the damage
 * flag.
 */
#include "sound/oggvorbisstream.h"

#include <cstring>

#include "core/game_pack.h"
#include "misc/file_source.h"
#include "diag/log.h"
#include "sound/soundmessage.h"

namespace qz::sound {

namespace {

inline int16_t ToSample(float value)
{
    // Clamp in float first: out-of-range and NaN samples never reach the integer conversion.
    float x = value * 32768.0f;
    // NaN fails both tests, so it becomes -32768 here and stays there; 1.0 gives 32768, which is
    // cut to 32767.
    x = x > -32768.0f ? x : -32768.0f;
    x = x < 32767.0f ? x : 32767.0f;
    return int16_t(int(x));
}

} // namespace

COggVorbisStream::COggVorbisStream(unsigned blockSize) : m_Reader(blockSize), m_BlockSize(blockSize ? blockSize : 8192)
{
    std::memset(&m_Info, 0, sizeof(m_Info));
    std::memset(&m_Comment, 0, sizeof(m_Comment));
    std::memset(&m_Dsp, 0, sizeof(m_Dsp));
    std::memset(&m_Block, 0, sizeof(m_Block));
}

COggVorbisStream::~COggVorbisStream() { Close(); }

bool COggVorbisStream::Open(const char* path)
{
    Close();
    m_Damaged = false;
    if (!path || !*path)
        return false;
    m_Image = misc::ReadFileBytes(core::CGamePack::Instance(), path);
    if (m_Image.Empty())
        return false;
    if (!InitStream()) {
        // The image is dropped on a failed header read, so IsOpen reports false.
        m_Image.Reset();
        return false;
    }
    return true;
}

bool COggVorbisStream::OpenImage(const uint8_t* data, size_t size)
{
    Close();
    m_Damaged = false;
    if (!data)
        return false;
    m_Image = misc::CDumpBytes::Borrow(data, size);
    if (!InitStream()) {
        m_Image.Reset();
        return false;
    }
    return true;
}

void COggVorbisStream::ClearDecoder()
{
    if (m_DecoderReady) {
        vorbis_block_clear(&m_Block);
        vorbis_dsp_clear(&m_Dsp);
        m_DecoderReady = false;
    }
    vorbis_comment_clear(&m_Comment);
    vorbis_info_clear(&m_Info);
    std::memset(&m_Info, 0, sizeof(m_Info));
    std::memset(&m_Comment, 0, sizeof(m_Comment));
    std::memset(&m_Dsp, 0, sizeof(m_Dsp));
    std::memset(&m_Block, 0, sizeof(m_Block));
    // Folds the reader's damage into m_Damaged before the reader is cleared, so the flag survives
    // Rewind.
    m_Damaged = IsDamaged();
    m_Reader.Clear();
    m_Stereo = false;
    m_Rate = 0;
    m_EndOfStream = false;
}

bool COggVorbisStream::InitStream()
{
    m_EndOfStream = false;
    vorbis_info_init(&m_Info);
    vorbis_comment_init(&m_Comment);
    // Serial -1 makes the reader follow whatever stream each page belongs to until the
    // identification header is found.
    m_Reader.Reset(m_Image.Data(), m_Image.Size(), -1);

    bool ok = true;
    int headers = 0;
    ogg_packet packet;
    while (headers < 3) {
        if (!m_Reader.NextPacket(&packet)) {
            ok = false;
            break;
        }
        if (headers == 0) {
            // Packets before the identification header are skipped; the first such header locks
            // the reader onto its page's serial.
            if (vorbis_synthesis_idheader(&packet) == 0)
                continue;
            m_Reader.ClearFirstPage();
        }
        if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &packet) != 0) {
            ok = false;
            break;
        }
        ++headers;
    }
    // A stream that has all three headers but more than two channels still fails here.
    ok = ok && (m_Info.channels == 1 || m_Info.channels == 2) && m_Info.rate > 0;
    if (ok && vorbis_synthesis_init(&m_Dsp, &m_Info) != 0)
        ok = false;
    if (ok) {
        // The dsp state is already set up, so it is freed here; ClearDecoder frees it only once
        // m_DecoderReady is set.
        if (vorbis_block_init(&m_Dsp, &m_Block) != 0) {
            vorbis_dsp_clear(&m_Dsp);
            ok = false;
        }
    }
    if (!ok) {
        ClearDecoder();
        return false;
    }
    m_DecoderReady = true;
    m_Stereo = m_Info.channels == 2;
    m_Rate = int(m_Info.rate);
    return true;
}

void COggVorbisStream::Close()
{
    m_Image.Reset();
    ClearDecoder();
}

bool COggVorbisStream::Rewind()
{
    if (!IsOpen())
        return false;
    ClearDecoder();
    if (!InitStream()) {
        Close();
        return false;
    }
    return true;
}

size_t COggVorbisStream::Read(void* out, size_t bytes)
{
    if (IsAtEnd())
        return 0;
    const size_t channels = m_Stereo ? 2 : 1;
    // Counts samples, not frames: 8192 bytes of stereo ask for 4096 samples, which is at most 2048
    // frames.
    size_t wanted = bytes / 2;
    size_t produced = 0;
    int16_t* dst = static_cast<int16_t*>(out);
    for (;;) {
        float** pcm = nullptr;
        int frames = vorbis_synthesis_pcmout(&m_Dsp, &pcm);
        if (frames > 0) {
            if (wanted < size_t(frames) * channels)
                frames = int(wanted / channels);
            if (dst) {
                if (channels == 2) {
                    const float* left = pcm[0];
                    const float* right = pcm[1];
                    for (int i = 0; i < frames; ++i) {
                        dst[2 * i] = ToSample(left[i]);
                        dst[2 * i + 1] = ToSample(right[i]);
                    }
                } else {
                    const float* mono = pcm[0];
                    for (int i = 0; i < frames; ++i)
                        dst[i] = ToSample(mono[i]);
                }
                dst += size_t(frames) * channels;
            }
            // Marks the frames as consumed even when out is null, which is how skipping works.
            vorbis_synthesis_read(&m_Dsp, frames);
            wanted -= size_t(frames) * channels;
            produced += size_t(frames) * channels;
            if (wanted < channels)
                break;
        } else {
            ogg_packet packet;
            if (!m_Reader.NextPacket(&packet))
                break;
            const int result = vorbis_synthesis(&m_Block, &packet);
            if (result == 0) {
                if (vorbis_synthesis_blockin(&m_Dsp, &m_Block) != 0) {
                    diag::CLog::Instance().Write("sound", diag::LogWarning, "vorbis_synthesis_blockin failed");
                    m_Damaged = true;
                }
            } else if (result != OV_ENOTAUDIO) {
                diag::CLog::Instance().Write("sound", diag::LogWarning, "vorbis_synthesis failed");
                m_Damaged = true;
            }
        }
    }
    // The stream ends only once the pages are used up and no decoded frames are still waiting.
    if (m_Reader.IsAtEnd() && vorbis_synthesis_pcmout(&m_Dsp, nullptr) <= 0)
        m_EndOfStream = true;
    return produced * 2;
}

bool COggVorbisStream::SeekTime(double seconds)
{
    // Times under a millisecond are refused; the channel then rewinds to the start instead.
    if (!IsOpen() || seconds < 0.001)
        return false;
    const int64_t target = int64_t(double(m_Rate) * seconds);

    size_t lo = 0, hi = m_Image.Size();
    bool found = false;
    size_t best = 0;
    int64_t bestGranule = 0;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        // SetPosition clears the reader's sync flag, so the bytes skipped to reach the next page
        // are not taken as damage.
        const bool page = m_Reader.SetPosition(mid) && m_Reader.NextPage();
        const int64_t granule = page ? ogg_page_granulepos(&m_Reader.GetPage()) : 0;
        // Moves right while the first page found at mid ends no later than the target, keeping the
        // latest such position.
        if (page && granule <= target) {
            // Pages that finish no packet carry -1 and say nothing about time.
            if (granule >= 0 && (!found || granule > bestGranule)) {
                found = true;
                best = mid;
                bestGranule = granule;
            }
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (!found) {
        ShowMessage("Error", "Audio seek to time failed.");
        return false;
    }

    m_EndOfStream = false;
    m_Reader.SetPosition(best);
    // The page found at best is read and dropped; packets then come from the pages after it.
    m_Reader.NextPage();
    vorbis_synthesis_restart(&m_Dsp);

    // Frames left to the target, in bytes: at rate 44100, 2.0 s gives a target of 88200; with
    // bestGranule 80000 in stereo that is 8200 * 2 * 2 = 32800 bytes.
    uint64_t skip = uint64_t(target - bestGranule) * 2 * (m_Stereo ? 2 : 1);
    while (skip > 0) {
        const size_t chunk = skip > (size_t(1) << 30) ? (size_t(1) << 30) : size_t(skip);
        const size_t done = Read(nullptr, chunk);
        if (done == 0)
            return false;
        skip -= done < skip ? done : skip;
    }
    return true;
}

double COggVorbisStream::GetDuration() const
{
    if (!IsOpen() || m_Rate <= 0)
        return 0.0;
    COggPageReader reader(m_BlockSize);
    reader.Reset(m_Image.Data(), m_Image.Size(), m_Reader.GetSerial());
    // Starts one block before the end: with 100000 bytes and blocks of 8192 it starts at 91808,
    // stepping back one block each time no page is found.
    size_t position = m_Image.Size() > m_BlockSize ? m_Image.Size() - m_BlockSize : 0;
    double result = 0.0;
    for (;;) {
        reader.SetPosition(position);
        bool any = false;
        int64_t last = 0;
        bool done = false;
        while (reader.NextPage()) {
            any = true;
            last = ogg_page_granulepos(&reader.GetPage());
            if (ogg_page_eos(&reader.GetPage())) {
                result = double(last) / m_Rate;
                done = true;
                break;
            }
        }
        if (done)
            break;
        // Without an end-of-stream page, the last page read before the image ran out is used.
        if (any && reader.IsAtEnd()) {
            result = double(last) / m_Rate;
            break;
        }
        if (position == 0)
            break;
        position = position > m_BlockSize ? position - m_BlockSize : 0;
    }
    reader.Clear();
    return result;
}

} // namespace qz::sound
