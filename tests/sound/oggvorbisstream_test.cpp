/*
 * Checks COggVorbisStream, which opens an Ogg Vorbis image held in memory and reads it out as
 * interleaved 16-bit PCM. The streams come from the fixture encoder: tones, a frequency sweep in
 * which no stretch repeats, and a full-scale square wave. DecodeAll drains a stream in fixed
 * blocks, and FindMatch slides a decoded piece over the full decode to show where a seek landed.
 * The cases cover rate, channels and duration, clamping, rewinding and seeking, and how cut,
 * corrupt or unsupported input fails or is flagged as damaged.
 */
#include "sound/oggvorbisstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "fixtures/oggwriter.h"

using qz::fixtures::OggTone;
using qz::sound::COggVorbisStream;

namespace {

// Reads to the end in 8192-byte blocks; Read takes and returns byte counts, so n bytes are n/2
// samples.
std::vector<int16_t> DecodeAll(COggVorbisStream& s)
{
    std::vector<int16_t> all;
    int16_t block[4096];
    for (;;) {
        const size_t n = s.Read(block, sizeof(block));
        if (n == 0)
            break;
        // An odd byte count would split a sample.
        EXPECT_EQ(n % 2, 0u);
        all.insert(all.end(), block, block + n / 2);
    }
    return all;
}

// Offset (in samples) near `expected` where `part` matches `whole` best, stepping whole frames.
long FindMatch(const std::vector<int16_t>& whole, const std::vector<int16_t>& part, long expected, long window,
               long step, double* meanDiff)
{
    long best = -1;
    double bestDiff = 1e30;
    // Candidate offsets run from expected - window (but not below 0) to expected + window; a step
    // of 2 starts each candidate on a stereo frame.
    for (long k = std::max(0L, expected - window); k <= expected + window; k += step) {
        // Stops once the piece would run past the end of the whole stream.
        if (size_t(k) + part.size() > whole.size())
            break;
        double diff = 0;
        for (size_t i = 0; i < part.size(); ++i)
            diff += std::abs(int(whole[size_t(k) + i]) - int(part[i]));
        if (diff < bestDiff) {
            bestDiff = diff;
            best = k;
        }
    }
    *meanDiff = bestDiff / double(part.size());
    return best;
}

// A rising sweep: no stretch of it repeats, so a decoded piece shows where it came from.
std::vector<float> Sweep(int rate, int channels, double seconds)
{
    // Frames times channels floats, interleaved.
    std::vector<float> sweep(size_t(seconds * rate) * size_t(channels));
    // The instantaneous frequency is f0 + 300 t Hz, with f0 at 200 for the first channel and 300
    // for the second, and amplitudes of 0.5 and 0.3; over 3 s the first channel rises from 200 to
    // 1100 Hz.
    for (size_t i = 0; i < sweep.size() / size_t(channels); ++i) {
        const double t = double(i) / rate;
        for (int c = 0; c < channels; ++c)
            sweep[i * size_t(channels) + size_t(c)] = float((0.5 - 0.2 * c) * std::sin(6.283185307 * ((200 + 100 * c) * t + 150 * t * t)));
    }
    return sweep;
}

} // namespace

TEST(OggVorbisStream, DecodesLengthRateAndBlockLimits)
{
    // Mono at 22050 Hz for 1 s, and stereo at 44100 Hz for 0.75 s.
    struct Case { int rate; int channels; double seconds; } cases[] = {{22050, 1, 1.0}, {44100, 2, 0.75}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channels);
        OggTone tone;
        tone.rate = c.rate;
        tone.channels = c.channels;
        tone.seconds = c.seconds;
        const std::vector<uint8_t> file = qz::fixtures::MakeOggTone(tone);
        ASSERT_FALSE(file.empty());

        COggVorbisStream s(8192);
        ASSERT_TRUE(s.OpenImage(file.data(), file.size()));
        EXPECT_EQ(s.GetRate(), c.rate);
        EXPECT_EQ(s.IsStereo(), c.channels == 2);
        // 22050 and 33075 frames; the duration must be exactly frames over rate.
        const size_t frames = size_t(c.seconds * c.rate);
        EXPECT_DOUBLE_EQ(s.GetDuration(), double(frames) / c.rate);

        std::vector<uint8_t> block(8192);
        const size_t first = s.Read(block.data(), block.size());
        EXPECT_EQ(first, 8192u) << "a full block: 4096 mono or 2048 stereo frames";

        std::vector<int16_t> rest = DecodeAll(s);
        // The first 8192 bytes are 4096 samples; in all there are 22050 samples for mono and 66150
        // for stereo.
        EXPECT_EQ(first / 2 + rest.size(), frames * size_t(c.channels));
        EXPECT_TRUE(s.IsAtEnd());
        EXPECT_EQ(s.Read(block.data(), block.size()), 0u);
    }
}

TEST(OggVorbisStream, DurationOfTenSecondsFromLastPage)
{
    OggTone tone;
    tone.rate = 22050;
    tone.seconds = 10.0;
    // A low quality setting, giving a small file.
    tone.quality = -0.1f;
    const std::vector<uint8_t> file = qz::fixtures::MakeOggTone(tone);
    COggVorbisStream s(8192);
    ASSERT_TRUE(s.OpenImage(file.data(), file.size()));
    EXPECT_DOUBLE_EQ(s.GetDuration(), 10.0);
}

TEST(OggVorbisStream, FullScaleSamplesAreClamped)
{
    // A full-scale square wave overshoots +-1 after lossy coding: the decoder must clamp, not wrap.
    std::vector<float> samples(22050);
    // The sign flips every 50 samples: a full-scale square wave with a period of 100 samples,
    // lasting 1 s at 22050 Hz.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 50) % 2 ? 1.0f : -1.0f;
    const std::vector<uint8_t> file = qz::fixtures::EncodeOggVorbis(samples, 1, 22050, 0.5f);
    COggVorbisStream s;
    ASSERT_TRUE(s.OpenImage(file.data(), file.size()));
    const std::vector<int16_t> pcm = DecodeAll(s);
    ASSERT_FALSE(pcm.empty());
    EXPECT_EQ(*std::max_element(pcm.begin(), pcm.end()), 32767);
    EXPECT_EQ(*std::min_element(pcm.begin(), pcm.end()), -32768);
}

TEST(OggVorbisStream, SeeksToASampleAndRewindsForLooping)
{
    const int rate = 44100;
    // A 3 s stereo sweep at 44100 Hz, decoded whole to serve as the reference.
    const std::vector<uint8_t> file = qz::fixtures::EncodeOggVorbis(Sweep(rate, 2, 3.0), 2, rate, 0.4f);
    COggVorbisStream s;
    ASSERT_TRUE(s.OpenImage(file.data(), file.size()));
    const std::vector<int16_t> whole = DecodeAll(s);
    ASSERT_TRUE(s.IsAtEnd());

    // Looping restarts at the first sample.
    ASSERT_TRUE(s.Rewind());
    EXPECT_FALSE(s.IsAtEnd());
    std::vector<int16_t> again(1024);
    ASSERT_EQ(s.Read(again.data(), again.size() * 2), again.size() * 2);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), whole.begin()));

    // Seeking lands on the decoded stream within one Vorbis block of the target frame.
    for (double t : {0.5, 1.25, 2.9}) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(s.SeekTime(t));
        std::vector<int16_t> part(2000);
        ASSERT_EQ(s.Read(part.data(), part.size() * 2), part.size() * 2);
        // The target as an interleaved sample index: 1.25 s is 55125 frames, which is sample
        // 110250.
        const long expected = long(t * rate) * 2;
        double meanDiff = 0;
        // Searches 4096 frames either side of the target; a mean difference under 2 means the
        // piece matches the reference, and the offset must lie within 2048 frames of the target.
        const long at = FindMatch(whole, part, expected, 2 * 4096, 2, &meanDiff);
        EXPECT_LT(meanDiff, 2.0) << "the seek's output is a piece of the stream";
        EXPECT_LE(std::labs(at - expected), 2 * 2048) << "within a long Vorbis block of the target";
    }

    EXPECT_FALSE(s.SeekTime(0.0005)) << "below a millisecond the caller rewinds instead";
    EXPECT_FALSE(s.SeekTime(60.0)) << "beyond the last granule the skip runs out of stream";
    // A failed seek leaves the stream still able to rewind.
    EXPECT_TRUE(s.Rewind());
}

TEST(OggVorbisStream, TruncatedAndCorruptFilesFailCleanly)
{
    const std::vector<uint8_t> file = qz::fixtures::EncodeOggVorbis(Sweep(22050, 1, 8.0), 1, 22050, 0.6f);
    // 8 s times 22050 gives 176400 mono samples.
    const size_t total = 8 * 22050;

    COggVorbisStream s;
    // Cut in the middle: the headers survive, decoding ends early at the cut.
    std::vector<uint8_t> half(file.begin(), file.begin() + long(file.size() * 2 / 3));
    ASSERT_TRUE(s.OpenImage(half.data(), half.size()));
    const std::vector<int16_t> some = DecodeAll(s);
    EXPECT_GT(some.size(), 0u);
    EXPECT_LT(some.size(), total);
    EXPECT_TRUE(s.IsAtEnd());
    s.GetDuration();

    // Damaged audio pages fail their checksum and are skipped; decoding goes on.
    std::vector<uint8_t> damaged = file;
    // 64 bytes are flipped in the middle of the file.
    for (size_t i = file.size() / 2; i < file.size() / 2 + 64; ++i)
        damaged[i] ^= 0x5A;
    // The same object opens a new image; its output must be shorter than the whole but more than
    // half of it.
    ASSERT_TRUE(s.OpenImage(damaged.data(), damaged.size()));
    const std::vector<int16_t> rest = DecodeAll(s);
    EXPECT_LT(rest.size(), total);
    EXPECT_GT(rest.size(), total / 2);

    struct Bad { const char* name; std::vector<uint8_t> bytes; };
    // OpenImage must refuse each of these: nothing, bytes that are not Ogg, a file cut 100 bytes
    // in, and a three-channel stream.
    std::vector<Bad> bad = {
        {"empty", {}},
        {"not ogg", std::vector<uint8_t>(5000, 0x41)},
        {"cut inside the headers", std::vector<uint8_t>(file.begin(), file.begin() + 100)},
        {"three channels", qz::fixtures::EncodeOggVorbis(std::vector<float>(3 * 4410, 0.1f), 3, 22050)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // The object was open before, and after a refused open it is closed: every query reports
        // nothing, with no bytes read, no seek, rate 0 and no rewind.
        EXPECT_FALSE(s.OpenImage(b.bytes.data(), b.bytes.size()));
        EXPECT_FALSE(s.IsOpen());
        EXPECT_TRUE(s.IsAtEnd());
        // With a null buffer, Read returns 0 here.
        EXPECT_EQ(s.Read(nullptr, 8192), 0u);
        EXPECT_FALSE(s.SeekTime(1.0));
        EXPECT_EQ(s.GetRate(), 0);
        EXPECT_FALSE(s.Rewind());
    }
}

// What plays of a damaged file is not all of it: the decoder says so, whatever the damage, and
// only then (a jump by a seek into the middle of a page is no damage).
TEST(OggVorbisStream, DamagedFilesSayTheyAreDamaged)
{
    const std::vector<uint8_t> file = qz::fixtures::EncodeOggVorbis(Sweep(22050, 1, 4.0), 1, 22050, 0.6f);
    // 16 bytes flipped mid-file make a page fail its checksum.
    std::vector<uint8_t> flipped = file;
    for (size_t i = file.size() / 2; i < file.size() / 2 + 16; ++i)
        flipped[i] ^= 0x5A;
    std::vector<uint8_t> junk = file;
    // 200 bytes of 0x41 are inserted at the middle of the file.
    junk.insert(junk.begin() + long(file.size() / 2), 200, 0x41);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool damaged;
    } cases[] = {
        {"whole", file, false},
        {"cut short", std::vector<uint8_t>(file.begin(), file.begin() + long(file.size() * 2 / 3)), true},
        {"a page that fails its checksum", flipped, true},
        {"bytes between pages", junk, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COggVorbisStream s;
        ASSERT_TRUE(s.OpenImage(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(s.IsDamaged()) << "nothing decoded yet";
        DecodeAll(s);
        EXPECT_EQ(s.IsDamaged(), c.damaged);
        // A looping channel rewinds at the end: the damage is still known.
        ASSERT_TRUE(s.Rewind());
        EXPECT_EQ(s.IsDamaged(), c.damaged);
    }

    COggVorbisStream s;
    ASSERT_TRUE(s.OpenImage(file.data(), file.size()));
    // Seeks to 2.5, 0.7 and 3.9 s land inside pages without marking damage, and decoding from 3.9
    // s to the end leaves the flag clear.
    for (double t : {2.5, 0.7, 3.9})
        ASSERT_TRUE(s.SeekTime(t)) << t;
    DecodeAll(s);
    EXPECT_FALSE(s.IsDamaged());
}
