// The video kit on generated videos: frames and their colours by time, looping, seeking, pausing,
// sound in step with the pictures, broken files, and the worker thread's life.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "fixtures/theorawriter.h"
#include "platforms/video/theora_stream.h"
#include "platforms/video/video_manager.h"
#include "platforms/video/ycbcr.h"

using namespace qz::video;
using qz::fixtures::MakeTheoraVideo;
using qz::fixtures::SolidFrames;
using qz::fixtures::TestFrameColour;
using qz::fixtures::TheoraVideoSpec;

namespace {

::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected, int tolerance = 8)
{
    for (int shift = 0; shift <= 24; shift += 8) {
        const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[80];
            std::snprintf(text, sizeof(text), "pixel %08X, expected %08X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// Built on first use and shared by every test here. MemoryBytes keeps a reference into it, and
// that reference stays valid because the function-local static lives until the process exits.
const std::vector<uint8_t>& TestVideo()
{
    static const std::vector<uint8_t> bytes = MakeTheoraVideo(TheoraVideoSpec{}, SolidFrames());
    return bytes;
}

// Waits for the worker (not for time): it fills the queue as fast as it decodes.
bool WaitForReady(TheoraVideoClip* clip, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The loop also stops when the clip is done, because no more frames will be queued after that.
    // The final check then decides the result: true only when at least count frames are ready.
    while (clip->GetNumReadyFrames() < count && !clip->IsDone()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return clip->GetNumReadyFrames() >= count;
}

// The frame showing at the clip's current time, once the worker has decoded it.
TheoraVideoFrame* FrameNow(TheoraVideoClip* clip)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // GetNextFrame yields the frame due at the clip's current time, or null while the worker
        // has not decoded it yet. A null result after IsDone or after the 20 s deadline ends the
        // wait with nullptr.
        if (TheoraVideoFrame* frame = clip->GetNextFrame())
            return frame;
        if (std::chrono::steady_clock::now() > deadline || clip->IsDone())
            return nullptr;
        std::this_thread::yield();
    }
}

bool WaitDone(TheoraVideoClip* clip)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!clip->IsDone()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // The returned frame is ignored. The poll only keeps asking the clip for frames while
        // waiting for IsDone.
        clip->GetNextFrame();
        std::this_thread::yield();
    }
    return true;
}

// Reads from pos onward and returns fewer bytes at the end, e.g. size 100, pos 90, max 32 gives
// 10, then 0.
struct MemoryBytes : IByteSource {
    explicit MemoryBytes(const std::vector<uint8_t>& b) : bytes(b) {}
    size_t ReadBytes(void* out, size_t max) override
    {
        const size_t n = std::min(max, bytes.size() - pos);
        std::memcpy(out, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    // A seek past the end is clamped to the size, so pos never exceeds size and bytes.size() - pos
    // in ReadBytes cannot wrap around.
    void SeekBytes(uint64_t p) override { pos = std::min<size_t>(p, bytes.size()); }
    uint64_t SizeBytes() const override { return bytes.size(); }
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
};

// Adds every delivered sample count, and the largest absolute value seen on channel 0, into
// atomics owned by the factory. The test thread reads those atomics while decoding is still
// running.
class CountingAudio : public TheoraAudioInterface {
public:
    CountingAudio(TheoraVideoClip* clip, int channels, int rate, std::atomic<long>& samples, std::atomic<double>& peak)
        : TheoraAudioInterface(clip, channels, rate), m_Samples(samples), m_Peak(peak)
    {
    }
    void InsertData(float** channels, int samples) override
    {
        for (int i = 0; i < samples; ++i)
            if (std::fabs(channels[0][i]) > m_Peak)
                m_Peak = std::fabs(channels[0][i]);
        m_Samples += samples;
    }

private:
    std::atomic<long>& m_Samples;
    std::atomic<double>& m_Peak;
};

class CountingFactory : public TheoraAudioInterfaceFactory {
public:
    TheoraAudioInterface* CreateInstance(TheoraVideoClip* clip, int channels, int rate) override
    {
        // Counts the interfaces the manager asked for. The sound test expects exactly one for its
        // single clip.
        ++created;
        return new CountingAudio(clip, channels, rate, samples, peak);
    }
    std::atomic<long> samples{0};
    std::atomic<double> peak{0.0};
    int created = 0;
};

} // namespace

// Luma 235 at neutral chroma (128, 128) gives FE in each channel and 236 reaches FF, while 16
// gives zero. Alpha is 0 at luma 16 and below, 255 at 235 and above, and 128 at 126.
TEST(YCbCrTest, ConversionAndAlphaTable)
{
    struct Case {
        int y, cb, cr;
        uint32_t rgb;
    } cases[] = {
        {235, 128, 128, 0xFEFEFE}, {236, 128, 128, 0xFFFFFF}, {16, 128, 128, 0x000000}, {81, 90, 240, 0xFE0000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertYCbCr(c.y, c.cb, c.cr), c.rgb) << c.y << " " << c.cb << " " << c.cr;
    EXPECT_EQ(AlphaFromLuma(0), 0);
    EXPECT_EQ(AlphaFromLuma(16), 0);
    EXPECT_EQ(AlphaFromLuma(126), 128);
    EXPECT_EQ(AlphaFromLuma(235), 255);
    EXPECT_EQ(AlphaFromLuma(255), 255);
}

TEST(TheoraStreamTest, DecodesEveryFrameWithItsColourAndFindsTheEnd)
{
    ASSERT_FALSE(TestVideo().empty());
    MemoryBytes bytes(TestVideo());
    CTheoraStream stream(bytes, 2048);
    ASSERT_TRUE(stream.Open(false));
    EXPECT_EQ(stream.GetInfo().pic_width, 64u);
    EXPECT_EQ(stream.GetInfo().pic_height, 48u);
    EXPECT_GT(stream.FindEndTime(), 0.0);
    // The default video has 12 frames, so its last index is 11 and the thirteenth DecodeFrame
    // reports EndOfData.
    EXPECT_EQ(stream.GetEndFrame(), 11);
    ASSERT_TRUE(stream.Restart(true));
    for (int n = 0; n < 12; ++n) {
        ASSERT_EQ(stream.DecodeFrame(), CTheoraStream::Result::Decoded) << n;
        EXPECT_EQ(stream.GetFrameIndex(), n);
        th_ycbcr_buffer picture;
        ASSERT_TRUE(stream.GetPicture(picture));
        uint32_t pixel = 0;
        // Frames are expected to be one colour throughout, so a single converted pixel stands for
        // the whole frame.
        ConvertPicture(picture, 10, 10, 1, 1, &pixel, 1);
        EXPECT_TRUE(ColourNear(pixel, TestFrameColour(n))) << "frame " << n;
    }
    EXPECT_EQ(stream.DecodeFrame(), CTheoraStream::Result::EndOfData);
}

TEST(VideoKitTest, FrameAtTimeHasItsColour)
{
    // One worker thread, as the shutdown test confirms through GetWorkerThreadCount.
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = manager.CreateVideoClip(new TheoraMemoryDataSource(TestVideo().data(), TestVideo().size()));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetWidth(), 64);
    EXPECT_EQ(clip->GetHeight(), 48);
    EXPECT_FLOAT_EQ(clip->GetFPS(), 30.0f);
    EXPECT_NEAR(clip->GetDuration(), 12.0 / 30.0, 1e-4);
    EXPECT_EQ(clip->GetOutputMode(), 2);

    // Frame n shows from n/30 s to (n+1)/30 s; late frames are skipped, not shown late.
    for (int n : {0, 1, 4, 9, 11}) {
        // Update takes a time step, so the target minus the current time moves the timer to the
        // middle of frame n. For example, n = 4 at 1.5/30 s advances 3/30 s to reach 4.5/30 s,
        // keeping clear of frame boundaries.
        manager.Update(float((n + 0.5) / 30.0) - clip->GetTimer()->GetTime());
        TheoraVideoFrame* frame = FrameNow(clip);
        ASSERT_NE(frame, nullptr) << n;
        EXPECT_EQ(frame->GetFrameNumber(), n);
        EXPECT_TRUE(ColourNear(frame->GetBuffer()[5 * 64 + 7], TestFrameColour(n)));
        // The top byte of the converted pixel must be 0xFF, not left at zero.
        EXPECT_EQ(frame->GetBuffer()[0] >> 24, 0xFFu);
        // The shown frame is popped before the next step. Jumps such as 1 to 4 then check that
        // frames 2 and 3 were skipped.
        clip->PopFrame();
    }
    // One second is well past the 0.4 s end, so no frame is due any more.
    manager.Update(1.0f);
    EXPECT_EQ(clip->GetNextFrame(), nullptr);
    // The worker may still be decoding the last (late) frames: it reaches the end on its own time.
    EXPECT_TRUE(WaitDone(clip));
    // The position stops at the duration, 0.4 s, rather than running on with the timer.
    EXPECT_NEAR(clip->GetTimePosition(), clip->GetDuration(), 1e-4);
}

TEST(VideoKitTest, LoopsBackToFrameZeroAndSeeksToTheStart)
{
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = manager.CreateVideoClip(new TheoraMemoryDataSource(TestVideo().data(), TestVideo().size()));
    ASSERT_NE(clip, nullptr);
    clip->SetAutoRestart(true);
    // 11.5/30 s lands straight in the last frame without showing the earlier ones.
    manager.Update(float(11.5 / 30.0));
    TheoraVideoFrame* frame = FrameNow(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameNumber(), 11);
    clip->PopFrame();
    manager.Update(float(1.0 / 30.0)); // 12.5 frames: the second round's frame 0
    frame = FrameNow(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameNumber(), 0);
    EXPECT_TRUE(ColourNear(frame->GetBuffer()[0], TestFrameColour(0)));
    // After the wrap the position restarts from zero: 12.5/30 minus the 12/30 duration leaves
    // 0.5/30 s.
    EXPECT_NEAR(clip->GetTimePosition(), 0.5 / 30.0, 1e-3);
    EXPECT_FALSE(clip->IsDone());
    clip->PopFrame();

    // Seeking to zero resets the timer itself, and frame 0 is the next one shown.
    clip->Seek(0.0f);
    EXPECT_FLOAT_EQ(clip->GetTimer()->GetTime(), 0.0f);
    frame = FrameNow(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameNumber(), 0);
    clip->PopFrame();

    // 6.5/30 s lies inside frame 6, which runs from 6/30 to 7/30 s.
    clip->Seek(float(6.5 / 30.0));
    frame = FrameNow(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameNumber(), 6);
    EXPECT_TRUE(ColourNear(frame->GetBuffer()[0], TestFrameColour(6)));
}

namespace {

// A timer whose seek lets the worker decode before it returns, as a busy machine may: what the
// worker decodes then must already belong to the new time.
class WorkerFirstTimer : public TheoraTimer {
public:
    explicit WorkerFirstTimer(TheoraVideoManager& manager) : m_Manager(manager) {}
    void Seek(float time) override
    {
        // Only while the test has set clip, the worker is woken and allowed to queue frames before
        // the base Seek changes the time.
        if (clip) {
            m_Manager.Wake();
            EXPECT_TRUE(WaitForReady(clip, framesAfterSeek));
        }
        TheoraTimer::Seek(time);
    }
    // Set only around the one Seek under test; at every other time Seek goes straight to the base
    // timer.
    TheoraVideoClip* clip = nullptr;
    // Frames queued once the worker has decoded one after the seek (the seek itself may queue one).
    int framesAfterSeek = 1;

private:
    TheoraVideoManager& m_Manager;
};

} // namespace

TEST(VideoKitTest, ASeekShowsTheFramesFromItsTimeOnWhileTheWorkerDecodes)
{
    const struct {
        double to;
        int first;
    } cases[] = {{0.0, 0}, {2.5 / 30.0, 2}};
    for (const auto& c : cases) {
        TheoraVideoManager manager(1);
        TheoraVideoClip* clip = manager.CreateVideoClip(new TheoraMemoryDataSource(TestVideo().data(), TestVideo().size()));
        ASSERT_NE(clip, nullptr);
        WorkerFirstTimer timer(manager);
        clip->SetTimer(&timer);
        clip->SetAutoRestart(true);
        manager.Update(float(9.5 / 30.0));
        TheoraVideoFrame* frame = FrameNow(clip);
        ASSERT_NE(frame, nullptr) << c.to;
        EXPECT_EQ(frame->GetFrameNumber(), 9);
        clip->PopFrame();

        timer.clip = clip;
        timer.framesAfterSeek = c.to > 0.0 ? 2 : 1;
        clip->Seek(float(c.to));
        timer.clip = nullptr;
        for (int n = c.first; n < c.first + 3; ++n) {
            manager.Update(float((n + 0.5) / 30.0) - clip->GetTimer()->GetTime());
            frame = FrameNow(clip);
            ASSERT_NE(frame, nullptr) << c.to << " frame " << n;
            EXPECT_EQ(frame->GetFrameNumber(), n) << c.to;
            clip->PopFrame();
        }
        // The timer is declared after the manager, so it is destroyed first. Detaching it leaves
        // the clip without a pointer to a dead timer while the manager shuts down.
        clip->SetTimer(nullptr);
    }
}

TEST(VideoKitTest, PausedTimerHoldsTheVideo)
{
    TheoraVideoManager manager(1);
    TheoraVideoClip* clip = manager.CreateVideoClip(new TheoraMemoryDataSource(TestVideo().data(), TestVideo().size()));
    ASSERT_NE(clip, nullptr);
    // Two frames are queued before pausing, so the frame check below does not depend on the
    // worker's timing.
    ASSERT_TRUE(WaitForReady(clip, 2));
    clip->Pause();
    // A 0.2 s step while paused leaves the position at 0, and frame 0 stays the one due.
    manager.Update(0.2f);
    EXPECT_TRUE(clip->IsPaused());
    EXPECT_FLOAT_EQ(clip->GetTimePosition(), 0.0f);
    TheoraVideoFrame* frame = clip->GetNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameNumber(), 0);
    clip->Play();
    // Time resumes from 0, so 3.5/30 s falls in frame 3.
    manager.Update(float(3.5 / 30.0));
    frame = FrameNow(clip);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrameNumber(), 3);
}

TEST(VideoKitTest, SoundGoesToTheAudioInterfaceInStep)
{
    TheoraVideoSpec spec;
    spec.sound = true;
    // 30 frames at 30 fps make one second of sound, about 8000 samples at 8000 Hz.
    spec.frames = 30;
    const std::vector<uint8_t> bytes = MakeTheoraVideo(spec, SolidFrames());
    ASSERT_FALSE(bytes.empty());
    TheoraVideoManager manager(1);
    auto* factory = new CountingFactory;
    manager.SetAudioInterfaceFactory(factory);
    TheoraVideoClip* clip = manager.CreateVideoClip(new TheoraMemoryDataSource(bytes.data(), bytes.size()));
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->HasSound());
    EXPECT_EQ(factory->created, 1);
    ASSERT_NE(clip->GetAudioInterface(), nullptr);
    EXPECT_EQ(clip->GetAudioInterface()->GetFrequency(), 8000);
    ASSERT_TRUE(WaitForReady(clip, 4));
    // Four frames decoded ahead: the sound handed over stays within them (plus one Vorbis block).
    EXPECT_LE(factory->samples.load(), long(8000 * 4 / 30.0) + 2048);
    EXPECT_GT(factory->samples.load(), 0);

    for (int n = 0; n < 30; ++n) {
        manager.Update(float((n + 0.5) / 30.0) - clip->GetTimer()->GetTime());
        TheoraVideoFrame* frame = FrameNow(clip);
        ASSERT_NE(frame, nullptr) << n;
        EXPECT_EQ(frame->GetFrameNumber(), n);
        clip->PopFrame();
    }
    manager.Update(1.0f);
    // Remaining queued frames are popped before the totals are read.
    while (clip->GetNextFrame())
        clip->PopFrame();
    // The tolerance is 5%, i.e. 7600 to 8400 samples.
    EXPECT_NEAR(double(factory->samples.load()), 8000.0, 8000.0 * 0.05);
    EXPECT_GT(factory->peak.load(), 0.2);
}

TEST(VideoKitTest, BrokenFilesFailCleanly)
{
    const std::vector<uint8_t>& good = TestVideo();
    // Empty input, two truncated headers, filler bytes, and a file whose first header is damaged.
    std::vector<std::vector<uint8_t>> broken = {
        {},
        std::vector<uint8_t>(good.begin(), good.begin() + 30),
        std::vector<uint8_t>(good.begin(), good.begin() + 300),
        std::vector<uint8_t>(4096, 0xAB),
    };
    std::vector<uint8_t> noTheora = good;
    noTheora[28 + 1] ^= 0xFF; // first packet of the first page is no longer a Theora header
    broken.push_back(noTheora);
    TheoraVideoManager manager(1);
    for (size_t i = 0; i < broken.size(); ++i)
        EXPECT_EQ(manager.CreateVideoClip(new TheoraMemoryDataSource(broken[i].data(), broken[i].size())), nullptr)
            << "case " << i;
    EXPECT_EQ(manager.CreateVideoClip(nullptr), nullptr);
    // None of the failed attempts, nor the null source, leaves a clip registered.
    EXPECT_EQ(manager.GetClipCount(), 0u);

    // Data cut short after the headers: plays what is there, then ends.
    std::vector<uint8_t> half(good.begin(), good.begin() + good.size() / 2);
    TheoraVideoClip* clip = manager.CreateVideoClip(new TheoraMemoryDataSource(half.data(), half.size()));
    // Half the file may not even hold all the headers, so the playback checks run only when a clip
    // was created.
    if (clip) {
        // A ten-second step is far past the end of the data.
        manager.Update(10.0f);
        while (clip->GetNextFrame())
            clip->PopFrame();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!clip->IsDone() && std::chrono::steady_clock::now() < deadline) {
            if (clip->GetNextFrame())
                clip->PopFrame();
            std::this_thread::yield();
        }
        EXPECT_TRUE(clip->IsDone());
    }
}

TEST(VideoKitTest, WorkerStopsOnCloseAndShutdown)
{
    TheoraVideoSpec spec;
    // A larger picture and more frames than the default give the worker more work per frame.
    spec.width = 160;
    spec.height = 120;
    spec.frames = 40;
    const std::vector<uint8_t> bytes = MakeTheoraVideo(spec, SolidFrames());
    ASSERT_FALSE(bytes.empty());
    for (int round = 0; round < 10; ++round) {
        auto manager = std::make_unique<TheoraVideoManager>(1);
        // Constructing the manager registers it as the singleton, and destroying it clears the
        // singleton again.
        EXPECT_EQ(TheoraVideoManager::GetSingletonPtr(), manager.get());
        EXPECT_EQ(manager->GetWorkerThreadCount(), 1);
        TheoraVideoClip* a = manager->CreateVideoClip(new TheoraMemoryDataSource(bytes.data(), bytes.size()));
        TheoraVideoClip* b = manager->CreateVideoClip(new TheoraMemoryDataSource(bytes.data(), bytes.size()));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        a->SetAutoRestart(true);
        b->SetAutoRestart(true);
        // Keep the worker busy while clips go away under it.
        for (int i = 0; i < 5; ++i) {
            manager->Update(0.05f);
            if (a->GetNextFrame())
                a->PopFrame();
            if (b->GetNextFrame())
                b->PopFrame();
        }
        manager->DestroyVideoClip(a);
        EXPECT_EQ(manager->GetClipCount(), 1u);
        // Even rounds destroy both clips; odd rounds leave b for the manager's destructor.
        if (round % 2 == 0)
            manager->DestroyVideoClip(b);
        manager.reset(); // joins the worker with or without clips left
        EXPECT_EQ(TheoraVideoManager::GetSingletonPtr(), nullptr);
    }
}
