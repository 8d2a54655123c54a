#include "sound/openalpool/openalpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "diag/log.h"
#include "fixtures/oggwriter.h"
#include "platforms/al/devicewatcher.h"
#include "platforms/al/openal.h"
#include "platforms/os/message_box.h"
#include "sound/openalpool/devicechangenotifier.h"
#include "sound/openalpool/poolmessage.h"
#include "sound/poolservices.h"

using namespace qz::sound;

namespace {

// OpenAL reads its driver list once, at its first use: the null driver unless told otherwise.
const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

const char* kTone = "sound_pool_test/tone.ogg";
const char* kShort = "sound_pool_test/short.ogg";
std::vector<std::string> g_Boxes;
int RecordBox(const char* caption, const char* text)
{
    g_Boxes.push_back(std::string(caption) + "|" + text);
    return 1;
}

int g_Now = 0;
int g_Step = 0;
int TestClock()
{
    const int now = g_Now;
    g_Now += g_Step;
    return now;
}

// The pool's device mixes only when the test asks (a loopback device), so what was played can
// be heard and checked without waiting for real time.
class OpenALPool : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qz::fixtures::OggTone tone;
        tone.channels = 2;
        tone.seconds = 2.0;
        ASSERT_TRUE(qz::fixtures::WriteOggTone(kTone, tone));
        tone.channels = 1;
        tone.seconds = 0.05; // shorter than one block
        ASSERT_TRUE(qz::fixtures::WriteOggTone(kShort, tone));
    }

    void SetUp() override
    {
        qz::al::UseLoopbackDevice(true, 44100);
        qz::os::SetMessageBoxHook(&RecordBox);
        g_Boxes.clear();
        InstallPoolServices(); // the Ogg Vorbis decoder for the channels
        SetPoolClock(&TestClock);
        ASSERT_TRUE(InitOpenAL(true));
        ASSERT_NE(GetPool(), nullptr);
    }
    void TearDown() override
    {
        ShutdownOpenAL(true);
        qz::al::UseLoopbackDevice(false);
        SetPoolClock(nullptr);
        qz::os::SetMessageBoxHook(nullptr);
    }

    // Mixes `seconds` of output in small steps, refilling between them as the streaming thread
    // does; returns the loudness (RMS) of each step.
    std::vector<double> Render(double seconds)
    {
        std::vector<double> levels;
        std::vector<int16_t> out(2 * 1024);
        for (int done = 0; done < int(seconds * 44100); done += 1024) {
            EXPECT_TRUE(qz::al::RenderLoopback(out.data(), 1024));
            double sum = 0;
            for (int16_t v : out)
                sum += double(v) * v;
            levels.push_back(std::sqrt(sum / out.size()));
            GetPool()->Update();
        }
        return levels;
    }
    static size_t Silent(const std::vector<double>& levels)
    {
        size_t n = 0;
        for (double l : levels)
            n += l < 100 ? 1 : 0;
        return n;
    }
};

} // namespace

namespace {

// One second of a loud mono square wave at 8 kHz, whatever the path; "missing" is not there.
class SquareDecoder : public IChannelDecoder {
public:
    bool Open(const char* path) override
    {
        m_Open = std::string(path) != "missing";
        m_Frame = 0;
        return m_Open;
    }
    void Close() override { m_Open = false; }
    bool IsOpen() const override { return m_Open; }
    bool IsAtEnd() const override { return m_Frame >= kFrames; }
    bool Rewind() override
    {
        m_Frame = 0;
        return true;
    }
    size_t Read(void* out, size_t bytes) override
    {
        const size_t n = std::min(bytes / 2, size_t(kFrames - m_Frame));
        auto* samples = static_cast<int16_t*>(out);
        for (size_t i = 0; i < n; ++i, ++m_Frame)
            samples[i] = (m_Frame / 8) % 2 ? 12000 : -12000;
        return n * 2;
    }
    bool SeekTime(double seconds) override
    {
        m_Frame = std::min(int(seconds * 8000), kFrames);
        return true;
    }
    int GetRate() const override { return 8000; }
    bool IsStereo() const override { return false; }
    double GetDuration() const override { return 1.0; }

private:
    static constexpr int kFrames = 8000;
    bool m_Open = false;
    int m_Frame = 0;
};

std::unique_ptr<IChannelDecoder> MakeSquare(unsigned) { return std::make_unique<SquareDecoder>(); }

} // namespace

TEST_F(OpenALPool, ChannelsStreamFromTheInstalledDecoder)
{
    // Without a decoder a pool's channels open nothing.
    ShutdownOpenAL(true);
    SetChannelDecoderFactory(nullptr);
    ASSERT_TRUE(InitOpenAL(true));
    EXPECT_EQ(GetPool()->AllocateChannel(kTone), nullptr);
    EXPECT_TRUE(g_Boxes.empty());

    // Any decoder will do: the pool knows no file format.
    ShutdownOpenAL(true);
    SetChannelDecoderFactory(&MakeSquare);
    ASSERT_TRUE(InitOpenAL(true));
    EXPECT_EQ(GetPool()->AllocateChannel("missing"), nullptr);
    COpenALChannel* channel = GetPool()->AllocateChannel("square");
    ASSERT_NE(channel, nullptr);
    EXPECT_NEAR(channel->GetDuration(), 1.0, 1e-9);
    channel->Start();
    EXPECT_EQ(Silent(Render(0.5)), 0u);
    EXPECT_NEAR(channel->GetPosition(), 0.5, 0.05);
    GetPool()->ReleaseChannel(channel);
}

TEST_F(OpenALPool, StreamingKeepsBuffersQueuedAndCountsPosition)
{
    COpenALChannel* channel = GetPool()->AllocateChannel(kTone);
    ASSERT_NE(channel, nullptr);
    EXPECT_NEAR(channel->GetDuration(), 2.0, 1e-9);
    channel->SetGain(0.5f);
    EXPECT_FLOAT_EQ(channel->GetGain(), 0.5f);
    channel->Start();
    EXPECT_EQ(channel->GetQueuedBuffers(), COpenALChannel::kBufferCount);

    // Four blocks hold 0.19 s; a second of sound needs the refills.
    const std::vector<double> levels = Render(1.0);
    EXPECT_EQ(Silent(levels), 0u) << "the queue never ran dry";
    EXPECT_GE(channel->GetQueuedBuffers(), 3);
    EXPECT_NEAR(channel->GetPosition(), 1.0, 0.05);
    channel->CheckFinished();
    EXPECT_FALSE(channel->IsStopped());

    // Past the end a non-looping channel stops and goes quiet.
    const std::vector<double> tail = Render(1.3);
    EXPECT_GT(Silent(tail), 5u);
    channel->CheckFinished();
    EXPECT_TRUE(channel->IsStopped());
    GetPool()->ReleaseChannel(channel);
    EXPECT_EQ(GetPool()->CountBusyChannels(), 0);
}

TEST_F(OpenALPool, LoopingShortFilesAndSeeking)
{
    COpenALChannel* loop = GetPool()->AllocateChannel(kShort);
    ASSERT_NE(loop, nullptr);
    loop->SetLooping(true);
    loop->Start();
    EXPECT_EQ(Silent(Render(0.5)), 0u) << "the decoder rewinds inside the queue without a gap";
    loop->CheckFinished();
    EXPECT_FALSE(loop->IsStopped());
    GetPool()->ReleaseChannel(loop);

    COpenALChannel* once = GetPool()->AllocateChannel(kShort);
    ASSERT_NE(once, nullptr);
    once->Start();
    EXPECT_EQ(once->GetQueuedBuffers(), 1) << "shorter than a block: buffer 0 only";
    Render(0.2);
    once->CheckFinished();
    EXPECT_TRUE(once->IsStopped());
    GetPool()->ReleaseChannel(once);

    COpenALChannel* seek = GetPool()->AllocateChannel(kTone);
    ASSERT_NE(seek, nullptr);
    seek->Start();
    seek->Seek(1.5);
    EXPECT_NEAR(seek->GetPosition(), 1.5, 0.01);
    seek->Seek(30.0); // beyond the stream: restarts from the beginning
    EXPECT_NEAR(seek->GetPosition(), 0.0, 0.01);
    EXPECT_FALSE(seek->IsStopped());
    GetPool()->ReleaseChannel(seek);
}

TEST_F(OpenALPool, SixtyFifthChannelIsRefusedUntilOneIsReleased)
{
    std::vector<COpenALChannel*> channels;
    for (int i = 0; i < COpenALPool::kChannelCount; ++i) {
        COpenALChannel* c = GetPool()->AllocateChannel(kShort);
        ASSERT_NE(c, nullptr) << i;
        channels.push_back(c);
    }
    EXPECT_EQ(GetPool()->CountBusyChannels(), 64);
    EXPECT_EQ(GetPool()->AllocateChannel(kShort), nullptr);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "Error|Total number of concurrently playing sounds exceeded allowed maximum (64).");
    EXPECT_EQ(GetPool()->AllocateChannel("sound_pool_test/missing.ogg"), nullptr);

    GetPool()->ReleaseChannel(channels[10]);
    EXPECT_EQ(GetPool()->AllocateChannel(kShort), channels[10]);
    for (COpenALChannel* c : channels)
        GetPool()->ReleaseChannel(c);
    EXPECT_EQ(GetPool()->CountBusyChannels(), 0);
}

TEST_F(OpenALPool, DeviceChangeReopensOpenALAndPlaybackGoesOn)
{
    COpenALChannel* playing = GetPool()->AllocateChannel(kTone);
    COpenALChannel* paused = GetPool()->AllocateChannel(kTone);
    ASSERT_NE(playing, nullptr);
    ASSERT_NE(paused, nullptr);
    playing->SetGain(0.5f);
    playing->Start();
    paused->Start();
    paused->Pause();
    g_Now = 1000;
    Render(0.6);
    const double before = playing->GetPosition();
    const double pausedAt = paused->GetPosition();
    EXPECT_NEAR(before, 0.6, 0.05);

    // Each reading of the clock during the switch is 100 ms later: the playing channel is
    // suspended first, then the paused one, then the playing one resumes 200 ms after it stopped.
    static int changes = 0;
    const std::u16string id = u"test device " + std::u16string(1, char16_t('A' + changes++));
    g_Step = 100;
    GetDeviceChangeNotifier().OnDefaultDeviceChanged(DeviceChangeNotifier::eRender, DeviceChangeNotifier::eConsole,
                                                     id.c_str());
    // The same change reported for the other roles, and a capture change, do nothing more.
    GetDeviceChangeNotifier().OnDefaultDeviceChanged(DeviceChangeNotifier::eRender,
                                                     DeviceChangeNotifier::eMultimedia, id.c_str());
    GetDeviceChangeNotifier().OnDefaultDeviceChanged(DeviceChangeNotifier::eCapture, DeviceChangeNotifier::eConsole,
                                                     u"microphone");

    g_Step = 0;
    EXPECT_TRUE(qz::al::HasContext());
    EXPECT_EQ(playing->GetState(), COpenALChannel::Playing);
    EXPECT_NEAR(playing->GetPosition(), before + 0.2, 0.02);
    EXPECT_FLOAT_EQ(playing->GetGain(), 0.5f) << "the new source keeps the sound's gain";
    EXPECT_EQ(paused->GetState(), COpenALChannel::Paused) << "a paused channel stays paused";
    EXPECT_NEAR(paused->GetPosition(), pausedAt, 0.02);

    EXPECT_EQ(Silent(Render(0.5)), 0u) << "the sound goes on through the new device";
    EXPECT_NEAR(playing->GetPosition(), before + 0.7, 0.05);
    EXPECT_NEAR(paused->GetPosition(), pausedAt, 0.02);
    paused->Unpause();
    EXPECT_EQ(paused->GetState(), COpenALChannel::Playing);
    GetPool()->ReleaseChannel(playing);
    GetPool()->ReleaseChannel(paused);
}

TEST_F(OpenALPool, TheWatcherDrivesTheDeviceChange)
{
    // The whole path: the watcher sees another first device, the notifier calls the pool.
    COpenALChannel* c = GetPool()->AllocateChannel(kTone);
    ASSERT_NE(c, nullptr);
    c->Start();
    Render(0.3);
    const double before = c->GetPosition();
    std::string first = "Speakers";
    qz::al::CDeviceWatcher watcher(
        [](const std::u16string& id) {
            GetDeviceChangeNotifier().OnDefaultDeviceChanged(DeviceChangeNotifier::eRender,
                                                             DeviceChangeNotifier::eConsole, id.c_str());
        },
        1000, {[&] { return first; }, [] { return true; }});
    static int round = 0;
    first = "Headset " + std::to_string(++round);
    ASSERT_TRUE(watcher.Poll());
    EXPECT_TRUE(qz::al::HasContext());
    EXPECT_EQ(c->GetState(), COpenALChannel::Playing);
    EXPECT_NEAR(c->GetPosition(), before, 0.02);
    EXPECT_EQ(Silent(Render(0.3)), 0u);
    GetPool()->ReleaseChannel(c);
}

TEST(OpenALPoolNullDevice, OpensTheSystemDeviceAndStreams)
{
    InstallPoolServices();
    ASSERT_TRUE(InitOpenAL(true));
    EXPECT_TRUE(GetPool()->IsThreadRunning());
    qz::fixtures::OggTone tone;
    ASSERT_TRUE(qz::fixtures::WriteOggTone("sound_pool_test/null.ogg", tone));
    COpenALChannel* c = GetPool()->AllocateChannel("sound_pool_test/null.ogg");
    ASSERT_NE(c, nullptr);
    c->Start();
    EXPECT_FALSE(c->IsStopped());
    ShutdownOpenAL(true); // joins the streaming thread and releases the channel
    EXPECT_EQ(GetPool(), nullptr);
    EXPECT_FALSE(qz::al::HasDevice());
}

TEST_F(OpenALPool, OpenALErrorsOffTheMainThreadWaitForIt)
{
    // An OpenAL error met on another thread (as the streaming thread, holding its locks, would):
    // no box there, the box comes when the main thread asks.
    bool checked = true;
    std::thread other([&] {
        qz::al::GetBufferSize(0xdead);
        checked = CheckAlError("openalchannel.cpp", 42);
    });
    other.join();
    EXPECT_FALSE(checked);
    EXPECT_TRUE(g_Boxes.empty());
    ShowPendingMessages();
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "OpenAL error|Invalid Name\nFile openalchannel.cpp, line 42.");

    // On the main thread the box is shown at once.
    qz::al::GetBufferSize(0xdead);
    EXPECT_FALSE(QZ_CHECK_AL());
    EXPECT_EQ(g_Boxes.size(), 2u);
    EXPECT_TRUE(QZ_CHECK_AL()) << "no error left";
}
