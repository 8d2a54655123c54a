#pragma once
// One Ogg file with a Theora track (and, when asked for, its first Vorbis track): page
// synchronisation, header parsing, packet decoding and granule times. No threads, no colour
// conversion; both the video kit and the main-thread Theora videos stand on it.
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace qz::video {

// Where a stream's bytes come from.
class IByteSource {
public:
    virtual ~IByteSource() = default;
    // Copies up to max bytes from the read position and advances it; 0 at the end.
    virtual size_t ReadBytes(void* out, size_t max) = 0;
    virtual void SeekBytes(uint64_t position) = 0;
    virtual uint64_t SizeBytes() const = 0;
};

class CTheoraStream {
public:
    enum class Result { Decoded, BadPacket, EndOfData };
    using SoundSink = std::function<void(float** channels, int samples)>;

    // Bytes go to the Ogg layer `chunk` at a time.
    CTheoraStream(IByteSource& source, size_t chunk);
    ~CTheoraStream();
    CTheoraStream(const CTheoraStream&) = delete;
    CTheoraStream& operator=(const CTheoraStream&) = delete;

    // Reads the headers from the current position and sets up the decoder. False for broken Ogg
    // data, a missing Theora track, bad headers or data that ends inside them. With `withSound`
    // the first Vorbis track is taken too; a broken Vorbis track is dropped, not an error.
    bool Open(bool withSound);
    void Close();
    bool IsOpen() const { return m_Decoder != nullptr; }

    // Copies the next chunk into the sync layer: the number of bytes copied, 0 at the end.
    size_t Feed();
    size_t GetChunkSize() const { return m_Chunk; }

    // The next Theora packet into the decoder.
    Result DecodeFrame();
    // Granule time (seconds) of the last decoded frame; 0 before the first.
    double GetFrameTime() const { return m_FrameTime; }
    // Index (from 0) of the last decoded frame; -1 before the first.
    int64_t GetFrameIndex() const { return m_FrameIndex; }
    bool HasFrame() const { return m_HasFrame; }
    // The decoder's last picture (full coded frame, see GetInfo for the picture region); false
    // until a picture has been decoded since the open or the last restart.
    bool GetPicture(th_ycbcr_buffer out);
    const th_info& GetInfo() const { return m_Info; }
    double GetFrameDuration() const;

    // Time of the last Theora page within the last 64 KiB of the file, in seconds; 0 when none.
    // Leaves the read position at the start of the file and the sync layer empty.
    double FindEndTime();
    // Index of the frame whose granule position FindEndTime found; -1 when none.
    int64_t GetEndFrame() const { return m_EndFrame; }

    // Back to the start of the file with a fresh decoder and empty logical streams. With
    // `skipHeaders` the header packets are taken out again without decoding; otherwise they
    // come out of DecodeFrame as bad packets.
    bool Restart(bool skipHeaders);

    bool HasSound() const { return m_HasVorbis; }
    int GetSoundChannels() const { return m_HasVorbis ? m_VorbisInfo.channels : 0; }
    int GetSoundRate() const { return m_HasVorbis ? int(m_VorbisInfo.rate) : 0; }
    // Decodes sound until its time reaches `until` (seconds) or its data ends, handing every
    // block of samples to sink; answers the sound time reached.
    double DecodeSound(double until, const SoundSink& sink);
    double GetSoundTime() const { return m_SoundTime; }

private:
    // Takes the next complete page out of the sync layer, feeding data as needed.
    bool NextPage(ogg_page& page);
    void PageIn(ogg_page& page);
    // The stream's next packet, pulling pages in as needed: 1 for a packet, -1 for a hole in the
    // data (the next packet follows), 0 at the end of the data.
    int PacketOut(ogg_stream_state& stream, ogg_packet& packet);
    bool ReadHeaders(bool withSound);
    bool FinishSoundHeaders();
    void DropSound();
    bool SkipHeaderPackets();

    IByteSource& m_Source;
    size_t m_Chunk;
    ogg_sync_state m_Sync;
    ogg_stream_state m_Theora;
    bool m_HasTheora = false;
    th_info m_Info;
    th_comment m_Comment;
    th_setup_info* m_Setup = nullptr;
    th_dec_ctx* m_Decoder = nullptr;
    double m_FrameTime = 0.0;
    int64_t m_FrameIndex = -1;
    int64_t m_EndFrame = -1;
    bool m_HasFrame = false;

    ogg_stream_state m_VorbisStream;
    bool m_HasVorbis = false;
    int m_VorbisHeaders = 0;
    vorbis_info m_VorbisInfo;
    vorbis_comment m_VorbisComment;
    vorbis_dsp_state m_VorbisDsp;
    vorbis_block m_VorbisBlock;
    bool m_VorbisReady = false;
    double m_SoundTime = 0.0;
    int64_t m_SoundSamples = 0;
};

} // namespace qz::video
