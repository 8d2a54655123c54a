/*
 * Adapts the Ogg Vorbis stream to the pool's channel decoder interface, forwarding each call
 * unchanged. It installs that decoder's factory and the application clock into the pool. Each call
 * of the factory makes a new decoder with its own stream, so channels share no decoding state.
 */
#include "sound/poolservices.h"

#include <memory>

#include "sound/oggvorbisstream.h"
#include "sound/openalpool/openalpool.h"
#include "sound/soundmessage.h"

namespace qz::sound {

namespace {

class COggVorbisChannelDecoder : public IChannelDecoder {
public:
    // blockBytes, the largest single Read a channel asks for, is handed to the stream it wraps.
    explicit COggVorbisChannelDecoder(unsigned blockBytes) : m_Stream(blockBytes) {}
    bool Open(const char* path) override { return m_Stream.Open(path); }
    void Close() override { m_Stream.Close(); }
    bool IsOpen() const override { return m_Stream.IsOpen(); }
    bool IsAtEnd() const override { return m_Stream.IsAtEnd(); }
    bool Rewind() override { return m_Stream.Rewind(); }
    size_t Read(void* out, size_t bytes) override { return m_Stream.Read(out, bytes); }
    bool SeekTime(double seconds) override { return m_Stream.SeekTime(seconds); }
    int GetRate() const override { return m_Stream.GetRate(); }
    bool IsStereo() const override { return m_Stream.IsStereo(); }
    double GetDuration() const override { return m_Stream.GetDuration(); }
    bool IsDamaged() const override { return m_Stream.IsDamaged(); }

private:
    COggVorbisStream m_Stream;
};

std::unique_ptr<IChannelDecoder> MakeOggVorbisDecoder(unsigned blockBytes)
{
    return std::make_unique<COggVorbisChannelDecoder>(blockBytes);
}

} // namespace

void InstallPoolServices()
{
    // Both calls only store function pointers, so calling this again stores the same ones.
    SetChannelDecoderFactory(&MakeOggVorbisDecoder);
    SetPoolClock(&ApplicationTimeMs);
}

} // namespace qz::sound
