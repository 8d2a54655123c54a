#pragma once
#include <vorbis/codec.h>

#include <cstddef>
#include <cstdint>

#include "misc/dump_bytes.h"
#include "sound/oggpagereader.h"

namespace qz::sound {

// Decodes one Ogg Vorbis file (one or two channels) into interleaved signed 16-bit PCM. The whole
// file is held in memory as the game pack returned it; a pool channel owns one decoder and reuses
// it for every file it plays.
class COggVorbisStream {
public:
    explicit COggVorbisStream(unsigned blockSize = 8192);
    ~COggVorbisStream();
    COggVorbisStream(const COggVorbisStream&) = delete;
    COggVorbisStream& operator=(const COggVorbisStream&) = delete;

    // Reads the file through the game pack; false (no message) when it is missing or not a
    // one- or two-channel Vorbis stream.
    bool Open(const char* path);
    // Decodes an image the caller keeps alive until Close; it is not given back to the pack.
    bool OpenImage(const uint8_t* data, size_t size);
    void Close();
    bool Rewind();

    bool IsOpen() const { return !m_Image.Empty(); }
    bool IsAtEnd() const { return !IsOpen() || m_EndOfStream; }

    // Decodes up to `bytes` bytes (whole frames) into `out`, or skips them when `out` is null.
    size_t Read(void* out, size_t bytes);
    bool SeekTime(double seconds);

    // Since the file was opened some of it could not be decoded (pages skipped, the file cut
    // short, packets refused): what plays is not all there is.
    bool IsDamaged() const { return m_Damaged || m_Reader.IsDamaged(); }

    int GetRate() const { return m_Rate; }
    bool IsStereo() const { return m_Stereo; }
    // Seconds, from the granule position of the stream's last page.
    double GetDuration() const;

private:
    bool InitStream();
    void ClearDecoder();

    COggPageReader m_Reader;
    misc::CDumpBytes m_Image; // read through the game pack, or borrowed from OpenImage's caller
    unsigned m_BlockSize;
    bool m_EndOfStream = false;
    bool m_Damaged = false; // kept over rewinds, which reset the reader
    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_Block;
    bool m_DecoderReady = false;
    int m_Rate = 0;
    bool m_Stereo = false;
};

} // namespace qz::sound
