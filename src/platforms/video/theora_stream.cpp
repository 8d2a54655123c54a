/*
 * Pulls bytes from the IByteSource into the Ogg sync layer a chunk at a time, cuts them into pages
 * and routes each page by serial number into the Theora or Vorbis stream state, whose packets go
 * to the Theora decoder or to Vorbis synthesis. Open must run first: it parses the
 * beginning-of-stream pages and three header packets per track, and the decoding calls do nothing
 * without a decoder. All reads share one sync layer and source position, so FindEndTime and
 * Restart reset both and seek back to the start. Close and DropSound return every library
 * structure to its freshly initialised state so Open can run again.
 */
#include "platforms/video/theora_stream.h"

#include <algorithm>
#include <cstring>

namespace qz::video {

namespace {
// Theora and Vorbis each carry three header packets: identification, comment and setup.
constexpr int kHeaderPackets = 3;
// FindEndTime's window grows by 4096 bytes per try for at most 16 tries, so it reads at most the
// last 64 KiB.
constexpr uint64_t kEndWindowStep = 4096;
constexpr int kEndWindowSteps = 16;
} // namespace

// A chunk of 0 is raised to 1. The stream states are zeroed because Close and DropSound clear them
// only when their flags say they were set up.
CTheoraStream::CTheoraStream(IByteSource& source, size_t chunk) : m_Source(source), m_Chunk(std::max<size_t>(chunk, 1))
{
    ogg_sync_init(&m_Sync);
    std::memset(&m_Theora, 0, sizeof(m_Theora));
    std::memset(&m_VorbisStream, 0, sizeof(m_VorbisStream));
    th_info_init(&m_Info);
    th_comment_init(&m_Comment);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
}

CTheoraStream::~CTheoraStream()
{
    // Close frees the decoder and stream states first; the info and comment structures it
    // re-initialised are cleared for good here.
    Close();
    ogg_sync_clear(&m_Sync);
    th_info_clear(&m_Info);
    th_comment_clear(&m_Comment);
    vorbis_comment_clear(&m_VorbisComment);
    vorbis_info_clear(&m_VorbisInfo);
}

void CTheoraStream::Close()
{
    DropSound();
    if (m_Decoder) {
        th_decode_free(m_Decoder);
        m_Decoder = nullptr;
    }
    if (m_Setup) {
        th_setup_free(m_Setup);
        m_Setup = nullptr;
    }
    if (m_HasTheora) {
        ogg_stream_clear(&m_Theora);
        m_HasTheora = false;
    }
    // Clearing and re-initialising lets a later Open parse headers into empty structures.
    th_info_clear(&m_Info);
    th_comment_clear(&m_Comment);
    th_info_init(&m_Info);
    th_comment_init(&m_Comment);
    // Buffered bytes are dropped but the source position stays; Open reads headers from wherever
    // the source stands.
    ogg_sync_reset(&m_Sync);
    m_FrameTime = 0.0;
    m_FrameIndex = -1;
    m_EndFrame = -1;
    m_HasFrame = false;
}

void CTheoraStream::DropSound()
{
    if (m_VorbisReady) {
        vorbis_block_clear(&m_VorbisBlock);
        vorbis_dsp_clear(&m_VorbisDsp);
        m_VorbisReady = false;
    }
    // The Vorbis stream state exists as soon as its first header was accepted (m_VorbisHeaders 1),
    // even if the track never completed, so either flag means it needs clearing.
    if (m_HasVorbis || m_VorbisHeaders > 0) {
        ogg_stream_clear(&m_VorbisStream);
        std::memset(&m_VorbisStream, 0, sizeof(m_VorbisStream));
    }
    m_HasVorbis = false;
    m_VorbisHeaders = 0;
    vorbis_comment_clear(&m_VorbisComment);
    vorbis_info_clear(&m_VorbisInfo);
    vorbis_info_init(&m_VorbisInfo);
    vorbis_comment_init(&m_VorbisComment);
    m_SoundTime = 0.0;
    m_SoundSamples = 0;
}

size_t CTheoraStream::Feed()
{
    // The sync layer grows its buffer to take m_Chunk bytes; a null answer is treated as the end
    // of the data.
    char* buffer = ogg_sync_buffer(&m_Sync, long(m_Chunk));
    if (!buffer)
        return 0;
    const size_t n = m_Source.ReadBytes(buffer, m_Chunk);
    // Only the bytes actually read are committed, so a short read at the end of the file commits
    // fewer than a chunk.
    ogg_sync_wrote(&m_Sync, long(n));
    return n;
}

bool CTheoraStream::NextPage(ogg_page& page)
{
    for (;;) {
        // The library answers 1 for a page, 0 when it needs more bytes and -1 after skipping
        // unsynchronised bytes.
        const int r = ogg_sync_pageout(&m_Sync, &page);
        if (r == 1)
            return true;
        if (r < 0)
            continue; // skipped bytes up to the next capture pattern
        if (Feed() == 0)
            return false;
    }
}

void CTheoraStream::PageIn(ogg_page& page)
{
    // Pages with any other serial number, such as further tracks, are dropped.
    if (m_HasTheora && ogg_page_serialno(&page) == m_Theora.serialno)
        ogg_stream_pagein(&m_Theora, &page);
    else if (m_VorbisHeaders > 0 && ogg_page_serialno(&page) == m_VorbisStream.serialno)
        ogg_stream_pagein(&m_VorbisStream, &page);
}

int CTheoraStream::PacketOut(ogg_stream_state& stream, ogg_packet& packet)
{
    for (;;) {
        // A packet (1) or a hole (-1) is returned as is; only 0 pulls another page, and that page
        // may go to the other track's stream, so the loop runs until this stream yields or the
        // data ends.
        const int r = ogg_stream_packetout(&stream, &packet);
        if (r != 0)
            return r;
        ogg_page page;
        if (!NextPage(page))
            return 0;
        PageIn(page);
    }
}

bool CTheoraStream::Open(bool withSound)
{
    // Close first, and again on each failure, so no half-built decoder or stream state survives a
    // failed open.
    Close();
    if (!ReadHeaders(withSound)) {
        Close();
        return false;
    }
    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    if (!m_Decoder) {
        Close();
        return false;
    }
    // Sound headers are finished only once the video decoder exists; a failure drops the sound
    // alone and the stream still opens.
    if (m_VorbisHeaders > 0 && !FinishSoundHeaders())
        DropSound();
    return true;
}

bool CTheoraStream::ReadHeaders(bool withSound)
{
    ogg_page page;
    ogg_packet packet;
    int theoraHeaders = 0;
    // Beginning-of-stream pages: find the Theora track (and the first Vorbis track).
    for (;;) {
        if (!NextPage(page))
            return false;
        // The first page that is not a beginning-of-stream page ends the scan; it is routed after
        // the loop, not lost.
        if (!ogg_page_bos(&page))
            break;
        // Once everything wanted is found, further beginning-of-stream pages are skipped without a
        // trial stream.
        if (m_HasTheora && (!withSound || m_VorbisHeaders > 0))
            continue;
        // Each beginning-of-stream page goes into a scratch stream state holding its first packet;
        // that state is then moved bytewise into m_Theora or m_VorbisStream, or cleared.
        ogg_stream_state trial;
        if (ogg_stream_init(&trial, ogg_page_serialno(&page)) != 0)
            return false;
        if (ogg_stream_pagein(&trial, &page) != 0 || ogg_stream_packetout(&trial, &packet) != 1) {
            ogg_stream_clear(&trial);
            return false;
        }
        // A positive answer means a Theora identification header; it counts as header 1 of 3.
        if (!m_HasTheora && th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &packet) > 0) {
            std::memcpy(&m_Theora, &trial, sizeof(trial));
            m_HasTheora = true;
            theoraHeaders = 1;
        } else if (withSound && m_VorbisHeaders == 0 && vorbis_synthesis_idheader(&packet) &&
                   vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) == 0) {
            std::memcpy(&m_VorbisStream, &trial, sizeof(trial));
            m_VorbisHeaders = 1;
        } else {
            ogg_stream_clear(&trial);
        }
    }
    if (!m_HasTheora)
        return false;
    // The first non-beginning page is routed now. theoraHeaders is 1 here, so PacketOut pulls
    // headers 2 and 3, routing any Vorbis header pages met on the way into m_VorbisStream for
    // FinishSoundHeaders.
    PageIn(page);

    // The remaining headers.
    for (; theoraHeaders < kHeaderPackets; ++theoraHeaders)
        if (PacketOut(m_Theora, packet) != 1 || th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &packet) <= 0)
            return false;
    return true;
}

bool CTheoraStream::FinishSoundHeaders()
{
    ogg_packet packet;
    // m_VorbisHeaders starts at 1 and is incremented in place, so after a failure it stays above 0
    // and DropSound still clears the stream.
    for (; m_VorbisHeaders < kHeaderPackets; ++m_VorbisHeaders)
        if (PacketOut(m_VorbisStream, packet) != 1 ||
            vorbis_synthesis_headerin(&m_VorbisInfo, &m_VorbisComment, &packet) != 0)
            return false;
    // Channels and rate are checked because DecodeSound divides by the rate.
    if (m_VorbisInfo.channels < 1 || m_VorbisInfo.rate < 1 || vorbis_synthesis_init(&m_VorbisDsp, &m_VorbisInfo) != 0)
        return false;
    vorbis_block_init(&m_VorbisDsp, &m_VorbisBlock);
    // m_VorbisReady marks that the dsp and block states need clearing in DropSound.
    m_VorbisReady = true;
    m_HasVorbis = true;
    return true;
}

CTheoraStream::Result CTheoraStream::DecodeFrame()
{
    // Without a decoder (never opened, or a failed restart) there is nothing to decode.
    if (!m_Decoder)
        return Result::EndOfData;
    ogg_packet packet;
    int got = PacketOut(m_Theora, packet);
    while (got < 0) // a hole in the data: the next packet follows
        got = PacketOut(m_Theora, packet);
    if (got == 0)
        return Result::EndOfData;
    ogg_int64_t granule = -1;
    // TH_DUPFRAME means the packet repeats the previous picture; it still counts as a decoded
    // frame.
    const int r = th_decode_packetin(m_Decoder, &packet, &granule);
    if (r != 0 && r != TH_DUPFRAME)
        return Result::BadPacket;
    // A negative granule position leaves the previous frame's time and index.
    if (granule >= 0) {
        m_FrameTime = th_granule_time(m_Decoder, granule);
        m_FrameIndex = th_granule_frame(m_Decoder, granule);
    }
    // A repeated frame before the first real one has no picture behind it.
    if (r == 0)
        m_HasFrame = true;
    return Result::Decoded;
}

bool CTheoraStream::GetPicture(th_ycbcr_buffer out)
{
    // The decoder answers stale planes until it has decoded a picture.
    return m_Decoder && m_HasFrame && th_decode_ycbcr_out(m_Decoder, out) == 0;
}

double CTheoraStream::GetFrameDuration() const
{
    // A zero numerator gives 0 instead of a division by zero; 30000/1001 fps gives 1001/30000,
    // about 0.0334 s.
    if (m_Info.fps_numerator == 0)
        return 0.0;
    return double(m_Info.fps_denominator) / double(m_Info.fps_numerator);
}

double CTheoraStream::FindEndTime()
{
    double end = 0.0;
    m_EndFrame = -1;
    const uint64_t size = m_Source.SizeBytes();
    if (m_Decoder) {
        // Windows of 4096, 8192, ... bytes from the end are tried until one has a Theora page with
        // a positive time. For a 10000-byte file the windows start at 5904, 1808, then 0, and the
        // third try ends the loop because it covers the whole file.
        for (int i = 1; i <= kEndWindowSteps && end <= 0.0; ++i) {
            // The window never reaches before the start of the file.
            const uint64_t window = std::min<uint64_t>(kEndWindowStep * uint64_t(i), size);
            // Each try starts with an empty sync layer at the window's start, so leftovers of the
            // previous try cannot join its pages.
            ogg_sync_reset(&m_Sync);
            m_Source.SeekBytes(size - window);
            uint64_t left = window;
            while (left > 0) {
                const size_t want = size_t(std::min<uint64_t>(left, m_Chunk));
                char* buffer = ogg_sync_buffer(&m_Sync, long(want));
                const size_t n = buffer ? m_Source.ReadBytes(buffer, want) : 0;
                // A short or failed read ends the window early; pages already buffered are still
                // searched.
                if (n == 0)
                    break;
                ogg_sync_wrote(&m_Sync, long(n));
                left -= n;
            }
            // The last Theora page of the window that carries a frame's granule position.
            ogg_page page;
            int r;
            // Pages are taken until more data would be needed; each later match overwrites end, so
            // the window's last one wins. A negative answer, usual at a window start in mid-page,
            // is passed over.
            while ((r = ogg_sync_pageout(&m_Sync, &page)) != 0) {
                if (r < 0 || ogg_page_serialno(&page) != m_Theora.serialno)
                    continue;
                const ogg_int64_t granule = ogg_page_granulepos(&page);
                // A granule position of 0 or -1 carries no finished frame and is skipped.
                if (granule > 0) {
                    const double t = th_granule_time(m_Decoder, granule);
                    if (t > 0.0) {
                        end = t;
                        m_EndFrame = th_granule_frame(m_Decoder, granule);
                    }
                }
            }
            if (window == size)
                break;
        }
    }
    // Whatever the outcome the sync layer is emptied and the source rewound; the logical stream
    // states keep what they held, which Restart resets.
    ogg_sync_reset(&m_Sync);
    m_Source.SeekBytes(0);
    return end;
}

bool CTheoraStream::Restart(bool skipHeaders)
{
    if (!m_Decoder)
        return false;
    // A fresh decoder from the kept info and setup drops the old reference frames; if allocation
    // fails the stream stays without a decoder and IsOpen turns false.
    th_decode_free(m_Decoder);
    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    if (!m_Decoder)
        return false;
    // Sync layer, Theora stream and source go back together so the next page read is the file's
    // first.
    ogg_sync_reset(&m_Sync);
    ogg_stream_reset(&m_Theora);
    m_Source.SeekBytes(0);
    m_FrameTime = 0.0;
    m_FrameIndex = -1;
    m_HasFrame = false;
    // Vorbis synthesis restarts in place with the info from the first open; sound time and sample
    // count start again from 0.
    if (m_HasVorbis) {
        ogg_stream_reset(&m_VorbisStream);
        vorbis_synthesis_restart(&m_VorbisDsp);
        m_SoundTime = 0.0;
        m_SoundSamples = 0;
    }
    // Without skipHeaders this succeeds at once.
    return !skipHeaders || SkipHeaderPackets();
}

bool CTheoraStream::SkipHeaderPackets()
{
    ogg_packet packet;
    // Only real packets count; a hole does not, so exactly three packets are taken. Data ending
    // first fails.
    for (int taken = 0; taken < kHeaderPackets;) {
        const int r = PacketOut(m_Theora, packet);
        if (r == 0)
            return false;
        if (r == 1)
            ++taken; // a hole is passed over
    }
    return true;
}

double CTheoraStream::DecodeSound(double until, const SoundSink& sink)
{
    if (!m_HasVorbis)
        return 0.0;
    ogg_packet packet;
    // Buffered samples are handed out before another packet is decoded, so time advances only by
    // delivered samples. At 44100 Hz, 88200 delivered samples give 2.0 s; the last block may carry
    // the time past until.
    while (m_SoundTime < until) {
        float** pcm = nullptr;
        const int ready = vorbis_synthesis_pcmout(&m_VorbisDsp, &pcm);
        if (ready > 0) {
            // Without a sink the samples are still consumed, moving the sound forward silently.
            if (sink)
                sink(pcm, ready);
            vorbis_synthesis_read(&m_VorbisDsp, ready);
            m_SoundSamples += ready;
            m_SoundTime = double(m_SoundSamples) / double(m_VorbisInfo.rate);
            continue;
        }
        const int r = PacketOut(m_VorbisStream, packet);
        // End of the Vorbis data ends the loop with a time below until.
        if (r == 0)
            break;
        // Header packets coming round again after a restart are not sound: skipped.
        if (r == 1 && vorbis_synthesis(&m_VorbisBlock, &packet) == 0)
            vorbis_synthesis_blockin(&m_VorbisDsp, &m_VorbisBlock);
    }
    return m_SoundTime;
}

} // namespace qz::video
