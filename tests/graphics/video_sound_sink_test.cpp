// Videos and Flash movies reach sound only through the video sound sink: what they ask of it,
// and that without one installed they play silently.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/time_manager.h"
#include "device_test_helpers.h"
#include "fixtures/theorawriter.h"
#include "graphics/flash.h"
#include "graphics/opaque_video.h"
#include "graphics/video_sound_sink.h"
#include "platforms/video/flash_control.h"
#include "swf_maker.h"

namespace {

using namespace qz;
using graphics::IVideoSoundSink;

// Records every call as text; sounds count up from 1.
class RecordingSink : public IVideoSoundSink {
public:
    // The sink is installed for exactly its own lifetime, so code after its scope ends runs
    // without one.
    RecordingSink() { graphics::SetVideoSoundSink(this); }
    ~RecordingSink() override { graphics::SetVideoSoundSink(nullptr); }

    // Handles count 1, 2, ..., so 0 never comes from Play and the tests can read it as no sound.
    Handle Play(const char* name, int repeat) override
    {
        Add("play " + std::string(name) + " " + std::to_string(repeat));
        return ++last;
    }
    void Stop(Handle s) override { Add("stop " + std::to_string(s)); }
    void Pause(Handle s, bool pause) override { Add((pause ? "pause " : "resume ") + std::to_string(s)); }
    void SetPosition(Handle s, float seconds) override
    {
        // Seconds are logged as rounded milliseconds, so 0.25 s becomes "position 1 250".
        Add("position " + std::to_string(s) + " " + std::to_string(int(seconds * 1000.0f + 0.5f)));
    }
    void SetRepeatCount(Handle s, int count) override { Add("repeat " + std::to_string(s) + " " + std::to_string(count)); }
    // A fixed 60, so a restored volume shows up as "volume 1 60".
    float GetVolume(Handle) override { return 60.0f; }
    void SetVolume(Handle s, float volume) override { Add("volume " + std::to_string(s) + " " + std::to_string(int(volume))); }
    // The stream calls return nothing and record nothing; these tests check only named sounds.
    void* CreateStream(int, int) override { return nullptr; }
    void PutStreamData(void*, const float*, int) override {}
    void FreeStream(void*) override {}

    void Add(const std::string& call) { calls.push_back(call); }
    // Swapping the list out means each check sees only the calls made since the previous Take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }

    std::vector<std::string> calls;
    Handle last = 0;
};

using Calls = std::vector<std::string>;

class VideoSoundSinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
        m_Folder.emplace("qz_video_sink_", "video");
        ASSERT_TRUE(fixtures::WriteVideoFile("video/clip.ogv",
                                             fixtures::MakeTheoraVideo(fixtures::TheoraVideoSpec{}, fixtures::SolidFrames())));
        // The clock stays at 0, so no frame timing interferes with the sound calls.
        m_Time = std::make_unique<core::CTimeManager>([] { return 0.0; });
    }
    void TearDown() override { m_Folder.reset(); }

    std::optional<qz::testing::WorkFolder> m_Folder;
    std::unique_ptr<core::CTimeManager> m_Time;
};

} // namespace

TEST_F(VideoSoundSinkTest, WithoutASinkAVideoPlaysSilently)
{
    graphics::COpaqueVideo video(m_Time.get());
    ASSERT_TRUE(video.LoadFromFile("video/clip.ogv"));
    // With no sink, attaching fails and the handle stays 0, yet pausing, looping and seeking still
    // work; the time still moves to 250.
    EXPECT_FALSE(video.AttachSound("music"));
    EXPECT_EQ(video.GetSoundHandle(), 0u);
    video.CycleAfterEnd(true);
    video.Pause();
    video.Resume();
    video.MoveToTime(250);
    EXPECT_EQ(video.GetTime(), 250u);
    video.Release();
    EXPECT_FALSE(video.IsLoaded());
}

TEST_F(VideoSoundSinkTest, AnAttachedSoundFollowsTheVideo)
{
    RecordingSink sink;
    graphics::COpaqueVideo video(m_Time.get());
    // Attaching before loading is refused, and it reaches the sink not at all: the next Take is
    // empty.
    EXPECT_FALSE(video.AttachSound("music")); // not loaded
    ASSERT_TRUE(video.LoadFromFile("video/clip.ogv"));
    EXPECT_TRUE(sink.Take().empty());

    ASSERT_TRUE(video.AttachSound("music"));
    EXPECT_EQ(sink.Take(), (Calls{"play music 1"}));
    EXPECT_EQ(video.GetSoundHandle(), 1u);
    video.CycleAfterEnd(true);
    video.Pause();
    // Pause and Resume are counted, so only the first Pause and the last Resume reach the sink.
    video.Pause(); // nested: the sound pauses once
    video.Resume();
    video.Resume();
    video.MoveToTime(250);
    // CycleAfterEnd(true) becomes repeat -1, and MoveToTime(250) becomes position 250 ms.
    EXPECT_EQ(sink.Take(), (Calls{"repeat 1 -1", "pause 1", "resume 1", "position 1 250"}));

    // A second sound replaces the first, which stops; a looping video loops its sound.
    ASSERT_TRUE(video.AttachSound("music"));
    // The new sound gets handle 2 and is started with repeat -1 at once, because the video already
    // loops.
    EXPECT_EQ(sink.Take(), (Calls{"stop 1", "play music -1"}));
    video.Release();
    // Release stops the current sound and resets the handle to 0.
    EXPECT_EQ(sink.Take(), (Calls{"stop 2"}));
    EXPECT_EQ(video.GetSoundHandle(), 0u);
}

namespace {

// A stub control with one frame: it only tracks a playing flag and draws nothing.
struct StillControl : video::IFlashControl {
    void Play() override { playing = true; }
    void StopPlay() override { playing = false; }
    void GotoFrame(int) override {}
    bool IsPlaying() override { return playing; }
    int CurrentFrame() override { return 0; }
    int GetTotalFrames() override { return 1; }
    int FlashVersion() override { return 10 << 16; }
    void PutWMode(const std::u16string&) override {}
    void PutScaleMode(int) override {}
    bool PutMovie(const std::u16string&) override { return true; }
    void PutQuality2(const std::u16string&) override {}
    void SetVariable(const std::u16string&, const std::u16string&) override {}
    std::u16string GetVariable(const std::u16string&) override { return u""; }
    void SetObjectRects(int, int, int, int) override {}
    void Draw(uint32_t*, int, int, int) override {}
    bool playing = false;
};

std::unique_ptr<video::IFlashControl> MakeStill() { return std::make_unique<StillControl>(); }

} // namespace

TEST_F(VideoSoundSinkTest, AFlashMoviePlaysItsNamedSound)
{
    ASSERT_TRUE(fixtures::WriteVideoFile("video/intro.swf", qz::testing::MakeSwf(false, 64, 32, 24, 0, 1)));
    // The factory is installed before any CFlash is built and removed at the end of the test.
    video::SetFlashControlFactory(&MakeStill);
    {
        RecordingSink sink;
        graphics::CFlash movie(u"video/intro.swf", 64, 32, "intro_sound");
        // Building the movie with a sound name plays it at once and sets the volume to the sink's
        // own 60.
        EXPECT_EQ(sink.Take(), (Calls{"play intro_sound -2", "volume 1 60"}));
        EXPECT_EQ(movie.GetSoundHandle(), 1);
        movie.Pause();
        movie.Resume();
        // Muting sets volume 0; unmuting sets it back to the value GetVolume returned.
        movie.SetMute(true);
        movie.SetMute(false);
        movie.Stop();
        EXPECT_EQ(sink.Take(), (Calls{"pause 1", "resume 1", "volume 1 0", "volume 1 60", "stop 1"}));
    }
    {
        // With no sink installed, the handle is 0 and Stop reaches nothing.
        graphics::CFlash silent(u"video/intro.swf", 64, 32, "intro_sound");
        EXPECT_EQ(silent.GetSoundHandle(), 0);
        silent.Stop();
    }
    video::SetFlashControlFactory(nullptr);
}
