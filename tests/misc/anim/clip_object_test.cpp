// Key-point playback on a clock the test moves: interpolation, loops, ping-pong, direction,
// flips, custom flags, path parameters, sound cues and the timelines that must not hang.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

#include "clip_test_support.h"
#include "misc/anim/clip.h"
#include "misc/anim/image_object.h"

namespace {

using namespace cliptest;
using qz::misc::Vector;
using Obj = CClipObject;

// Builds clip "c", 100 by 100, holding one image object "o" that is visible. attrs go on the
// object, children go inside it, and extra (such as a path) goes before it in the clip.
std::string OneObject(const std::string& attrs, const std::string& children, const std::string& extra = "")
{
    return "<?xml version=\"1.0\"?><Clip id=\"c\" w=\"100\" h=\"100\">" + extra + "<image id=\"o\" vis=\"true\" " +
           attrs + ">" + children + "</image></Clip>";
}

// Two interpolated key points one second apart: x runs from 0 to 100 and the angle from 0 to 1, so
// at 500 ms x is 50 and the angle is 0.5.
const char* kTwoPoints = "<kp t=\"0\" p=\"0 0\" a=\"0\" c=\"-65536\" itpl=\"true\"/>"
                         "<kp t=\"1000\" p=\"100 0\" a=\"1\" c=\"-16776961\" itpl=\"true\"/>";

class ClipObjectTest : public ::testing::Test {
protected:
    ClipObjectTest() : m_Folder("qz_clip_object") {}
    // Drops the previous clip, stores the document and loads clip "c" afresh. m_Clip owns the
    // returned object, so each Load ends the life of any reference an earlier Load gave.
    CClipObject& Load(const std::string& xml)
    {
        m_Clip.reset();
        LoadStore(xml);
        m_Clip = std::make_unique<CClip>();
        EXPECT_TRUE(m_Clip->Load("c"));
        CClipObject* o = m_Clip->FindObject("o");
        EXPECT_NE(o, nullptr);
        return *o;
    }
    // Moves the clock and lets the object catch up, as the clip's update does.
    void Step(CClipObject& o, int ms)
    {
        m_Clock.Advance(ms);
        o.Update();
        o.UpdateKeyPoints();
    }

    ScratchFolder m_Folder;
    // Playback time moves only when the test calls Advance.
    Clock m_Clock;
    // Records the sounds that were played, stopped, paused and given a volume, and supplies each
    // sound's length and whether that length is known.
    FakeSounds m_Sounds;
    std::unique_ptr<CClip> m_Clip;
};

TEST_F(ClipObjectTest, PlaysTypesAndDirectionsFrameByFrame)
{
    struct Case {
        const char* what;
        int type, direction;
        std::vector<float> x; // at 0, 250, ..., 2500 ms
    };
    // Period 1000 ms, sampled every 250 ms. Once stays at 100 after 1000 ms. Loop restarts, so
    // 1250 ms gives 25. Ping-pong turns back, so 1250 ms gives 75 and 2000 ms gives 0. Backward
    // starts at 100.
    const std::vector<Case> cases = {
        {"once", 0, 0, {0, 25, 50, 75, 100, 100, 100, 100, 100, 100, 100}},
        {"loop", 1, 0, {0, 25, 50, 75, 100, 25, 50, 75, 100, 25, 50}},
        {"ping-pong", 2, 0, {0, 25, 50, 75, 100, 75, 50, 25, 0, 25, 50}},
        {"once backward", 0, 1, {100, 75, 50, 25, 0, 0, 0, 0, 0, 0, 0}},
        {"loop backward", 1, 1, {100, 75, 50, 25, 0, 75, 50, 25, 0, 75, 50}},
    };
    for (const Case& c : cases) {
        CClipObject& o = Load(OneObject("at=\"" + std::to_string(c.type) + "\" ad=\"" + std::to_string(c.direction) + "\"",
                                        kTwoPoints));
        ASSERT_EQ(o.GetAnimationState(), Obj::AnimationStatePlaying);
        for (size_t i = 0; i < c.x.size(); ++i) {
            // The first step advances 0 ms, so the first row checks the pose at time 0.
            Step(o, i == 0 ? 0 : 250);
            EXPECT_NEAR(o.GetPos().x, c.x[i], 0.01) << c.what << " at " << i * 250 << " ms";
        }
    }
}

TEST_F(ClipObjectTest, InterpolatesPositionAngleAndColour)
{
    CClipObject& o = Load(OneObject("", kTwoPoints));
    Step(o, 500);
    EXPECT_NEAR(o.GetPos().x, 50, 0.01);
    EXPECT_NEAR(o.GetAngle(), 0.5f, 1e-5);
    const qz::graphics::Color c = o.GetColor();
    EXPECT_EQ(c.Red, 127);
    EXPECT_EQ(c.Green, 0);
    EXPECT_EQ(c.Blue, 127);
    EXPECT_EQ(c.Alpha, 255);
}

TEST_F(ClipObjectTest, StoppedObjectShowsThePoseAtItsTimeWithoutSounds)
{
    m_Sounds.lengths["s"] = 100;
    CClipObject& o = Load(OneObject("", "<kp t=\"0\" p=\"0 0\" itpl=\"true\"/><kp t=\"500\" p=\"50 10\"/>"
                                        "<kp t=\"1000\" p=\"80 20\"/><sd k=\"500\" id=\"s\"/>"));
    o.Stop();
    EXPECT_EQ(o.GetAnimationState(), Obj::AnimationStateStopped);
    // 250 ms lies halfway between (0,0) at 0 ms and (50,10) at 500 ms, so the pose is (25,5).
    // Setting the time this way passes the cue at 500 ms but plays nothing.
    o.SetTime(250, true);
    EXPECT_EQ(o.GetPos(), Vector<float>(25, 5));
    o.SetTime(700, true); // no itpl on the middle point: its pose holds
    EXPECT_EQ(o.GetPos(), Vector<float>(50, 10));
    o.SetTime(1200, true);
    EXPECT_EQ(o.GetPos(), Vector<float>(80, 20));
    EXPECT_TRUE(m_Sounds.played.empty());
    // The stopped clock does not run.
    Step(o, 300);
    // The raw time stays at the last SetTime value.
    EXPECT_EQ(o.GetRawTime(), 1200);
}

TEST_F(ClipObjectTest, TimeWithinThePeriod)
{
    CClipObject& loop = Load(OneObject("at=\"1\"", kTwoPoints));
    // A loop's period is the key-point span. After 2000 ms it reports 1000, the end of the period,
    // not 0.
    EXPECT_EQ(loop.GetPeriodTime(), 1000);
    EXPECT_EQ(loop.GetTime(), 0);
    m_Clock.Advance(2000);
    EXPECT_EQ(loop.GetTime(), 1000);
    // An out-of-range type reads back as loop.
    loop.SetAnimationType(5);
    EXPECT_EQ(loop.GetAnimationType(), Obj::AnimationTypeLoop);

    CClipObject& pingpong = Load(OneObject("at=\"2\"", kTwoPoints));
    // Ping-pong's period covers there and back, 2000 ms. At 1500 ms it is 500 ms into the way
    // back, at time 500.
    EXPECT_EQ(pingpong.GetPeriodTime(), 2000);
    m_Clock.Advance(1500);
    EXPECT_EQ(pingpong.GetTime(), 500);
    pingpong.SetAnimationDirection(1);
    EXPECT_EQ(pingpong.GetTime(), 500);
    // An out-of-range direction reads back as 1.
    pingpong.SetAnimationDirection(7);
    EXPECT_EQ(pingpong.GetAnimationDirection(), 1);

    CClipObject& once = Load(OneObject("", kTwoPoints));
    m_Clock.Advance(1700);
    // Once clamps at its end: 1700 ms reads as 1000.
    EXPECT_EQ(once.GetTime(), 1000);
}

TEST_F(ClipObjectTest, FlipFlagsSwitchOnlyAtTheNextKeyPoint)
{
    CClipObject& o = Load(OneObject("", "<kp t=\"0\" fl=\"0\" cf=\"4\" itpl=\"true\"/><kp t=\"1000\" fl=\"3\" cf=\"8\"/>"));
    auto* image = static_cast<CImageObject*>(&o);
    o.Stop();
    struct Row {
        int t;
        int flip;
    };
    // At 999 ms the first point's flags still hold. Only reaching 1000 ms switches them to 3.
    for (const Row& r : {Row{0, 0}, Row{500, 0}, Row{999, 0}, Row{1000, 3}}) {
        o.SetTime(r.t, true);
        EXPECT_EQ(image->GetFlipFlags(), r.flip) << r.t;
    }
}

TEST_F(ClipObjectTest, PathParameterTakesTheShorterWayRoundAClosedPath)
{
    const std::string path = "<path id=\"road\" closed=\"%\" py=\"0 0 100 0 100 100 0 100\">"
                             "<p a=\"0 0\" p1=\"0 0\" p2=\"0 0\"/><p a=\"1 1\" p1=\"1 1\" p2=\"1 1\"/></path>";
    struct Case {
        const char* closed;
        Vector<float> expected;
    };
    // 0.9 to 0.1 at the halfway time: 1.0 on the loop (its end, where it started), 0.5 when open.
    for (const Case& c : {Case{"1", {0, 0}}, Case{"0", {50, 50}}}) {
        std::string p = path;
        // The '%' in the path text is replaced by the closed flag of the case.
        p.replace(p.find('%'), 1, c.closed);
        CClipObject& o = Load(OneObject("path=\"road\" snap=\"true\"",
                                        "<kp t=\"0\" k=\"0.9\" itpl=\"true\"/><kp t=\"1000\" k=\"0.1\"/>", p));
        ASSERT_NE(o.GetPath(), nullptr);
        o.Stop();
        o.SetTime(500, true);
        EXPECT_NEAR(o.GetPos().x, c.expected.x, 0.5) << c.closed;
        EXPECT_NEAR(o.GetPos().y, c.expected.y, 0.5) << c.closed;
    }
}

TEST_F(ClipObjectTest, SoundCueFiresOncePerPass)
{
    m_Sounds.lengths["tick"] = 100;
    CClipObject& o = Load(OneObject("at=\"1\"", std::string(kTwoPoints) + "<sd k=\"1000\" id=\"tick\"/>"));
    // Loop of 1000 ms with its cue at 1000. Fourteen steps reach 3500 ms and pass the cue at 1000,
    // 2000 and 3000, once each.
    for (int i = 0; i < 14; ++i) Step(o, 250); // to 3500 ms: passes at 1000, 2000 and 3000
    ASSERT_EQ(m_Sounds.played.size(), 3u);
    for (const PlayedSound& s : m_Sounds.played) EXPECT_EQ(s.id, "tick");
    // GetSound finds the cue by its key time. A time with no cue gives an empty id.
    EXPECT_EQ(o.GetSound(1000), "tick");
    EXPECT_EQ(o.GetSound(0), "");
}

TEST_F(ClipObjectTest, LateCueStartsPartWayOrNotAtAll)
{
    const std::string points = "<kp t=\"0\"/><kp t=\"500\"/><kp t=\"2000\"/><sd k=\"500\" id=\"s\"/>";
    m_Sounds.lengths["s"] = 1000;
    CClipObject& o = Load(OneObject("", points));
    // The cue at 500 ms is reached 300 ms late. The 1000 ms sound starts 300/1000 of the way in,
    // at position 0.3.
    Step(o, 800);
    ASSERT_EQ(m_Sounds.played.size(), 1u);
    EXPECT_FLOAT_EQ(m_Sounds.played[0].position, 0.3f);
    // The sound count is shared by all clip objects, and StopAllSounds brings it back to 0.
    EXPECT_EQ(CClipObject::GetClipSoundCount(), 1u);
    o.StopAllSounds();
    EXPECT_EQ(CClipObject::GetClipSoundCount(), 0u);

    // Too short and known to be: not started.
    m_Sounds.played.clear();
    m_Sounds.lengths["s"] = 200;
    CClipObject& known = Load(OneObject("", points));
    // Being 300 ms late exceeds the 200 ms length, and the length is known beforehand, so the
    // sound is never started.
    Step(known, 800);
    EXPECT_TRUE(m_Sounds.played.empty());

    // Too short and known only once playing: stopped at once.
    m_Sounds.knownLength = false;
    m_Sounds.stopped.clear();
    CClipObject& unknown = Load(OneObject("", points));
    // With the length unknown, the sound starts, is found too short, and the same handle is
    // stopped.
    Step(unknown, 800);
    ASSERT_EQ(m_Sounds.played.size(), 1u);
    ASSERT_EQ(m_Sounds.stopped.size(), 1u);
    EXPECT_EQ(m_Sounds.stopped[0], m_Sounds.played[0].handle);
}

TEST_F(ClipObjectTest, MoveTimeFiresEveryCuePassedSetTimeOnlyTheNext)
{
    m_Sounds.lengths["a"] = m_Sounds.lengths["b"] = 5000;
    const std::string points = "<kp t=\"0\"/><kp t=\"100\"/><kp t=\"200\"/><kp t=\"300\"/>"
                               "<sd k=\"100\" id=\"a\"/><sd k=\"200\" id=\"b\"/>";
    CClipObject& moved = Load(OneObject("", points));
    moved.UpdateKeyPoints();
    // Moving from 0 to 250 ms passes both cues, and they fire in key order. The 5000 ms lengths
    // keep either from being too short.
    moved.MoveTime(250, true);
    ASSERT_EQ(m_Sounds.played.size(), 2u);
    EXPECT_EQ(m_Sounds.played[0].id, "a");
    EXPECT_EQ(m_Sounds.played[1].id, "b");

    m_Sounds.played.clear();
    CClipObject& set = Load(OneObject("", points));
    set.UpdateKeyPoints();
    // Setting the time to 200 ms fires only the cue at that time, not the earlier one at 100.
    set.SetTime(200, true);
    ASSERT_EQ(m_Sounds.played.size(), 1u);
    EXPECT_EQ(m_Sounds.played[0].id, "b");
}

TEST_F(ClipObjectTest, PausedObjectsHoldTheirTimeAndSounds)
{
    m_Sounds.lengths["s"] = 5000;
    CClipObject& o = Load(OneObject("", std::string(kTwoPoints) + "<sd k=\"0\" id=\"s\"/>"));
    Step(o, 250);
    // The cue at 0 ms plays on the first step.
    ASSERT_EQ(m_Sounds.played.size(), 1u);
    const uint32_t handle = m_Sounds.played[0].handle;
    o.Pause();
    EXPECT_TRUE(m_Sounds.paused[handle]);
    // While paused, clock steps leave the raw time at 250 and x at 25.
    Step(o, 500);
    EXPECT_EQ(o.GetRawTime(), 250);
    EXPECT_NEAR(o.GetPos().x, 25, 0.01);
    o.Play();
    EXPECT_FALSE(m_Sounds.paused[handle]);
    // After Play, the next 250 ms resumes from 250, giving x of 50.
    Step(o, 250);
    EXPECT_NEAR(o.GetPos().x, 50, 0.01);
    // Disabling sounds sets the playing sound's volume to 0. Enabling restores it to 80.
    o.DisableSounds(true);
    EXPECT_EQ(m_Sounds.volumes[handle], 0.0f);
    o.DisableSounds(false);
    EXPECT_EQ(m_Sounds.volumes[handle], 80.0f);
}

// Timelines that never move forward must neither hang nor divide by zero.
TEST_F(ClipObjectTest, DegenerateTimelinesEndEveryUpdate)
{
    // Three timelines that never move forward: both points at 0 ms, times going down, and negative
    // times. Each is tried as once, loop and ping-pong.
    for (const char* points : {"<kp t=\"0\" p=\"1 0\" itpl=\"true\"/><kp t=\"0\" p=\"2 0\" itpl=\"true\"/>",
                               "<kp t=\"1000\" p=\"1 0\" itpl=\"true\"/><kp t=\"500\" p=\"2 0\" itpl=\"true\"/>",
                               "<kp t=\"0\" p=\"1 0\"/><kp t=\"-50\" p=\"2 0\"/><kp t=\"-100\" p=\"3 0\"/>"}) {
        for (const char* type : {"0", "1", "2"}) {
            CClipObject& o = Load(OneObject(std::string("at=\"") + type + "\"", points));
            for (int i = 0; i < 8; ++i) Step(o, 400);
            EXPECT_TRUE(std::isfinite(o.GetPos().x)) << points << " type " << type;
            o.Stop();
            o.SetTime(0, true);
            o.SetTime(700, true);
            EXPECT_TRUE(std::isfinite(o.GetPos().x)) << points << " type " << type;
            (void)o.GetTime();
            // Extreme script times saturate.
            o.Play();
            // INT32_MIN then a move by INT32_MAX drive the time to both ends of the int range.
            o.SetTime(INT32_MIN, true);
            o.MoveTime(INT32_MAX, true);
            Step(o, 10);
            EXPECT_TRUE(std::isfinite(o.GetPos().x)) << points << " type " << type;
        }
    }
}

TEST_F(ClipObjectTest, FarJumpOnAShortLoopEndsAtTheRightPose)
{
    m_Sounds.lengths["s"] = 1;
    // Loop of 4 ms: x runs from 0 to 40, and the cue sits at its end.
    CClipObject& o = Load(OneObject("at=\"1\"", "<kp t=\"0\" p=\"0 0\" itpl=\"true\"/><kp t=\"4\" p=\"40 0\"/>"
                                                 "<sd k=\"4\" id=\"s\"/>"));
    o.UpdateKeyPoints();
    o.MoveTime(2000000001, true); // half a million passes: one pass past a whole period
    // 2000000001 mod 4 is 1, so x lands a quarter of the way from 0 to 40, at 10.
    EXPECT_NEAR(o.GetPos().x, 10, 0.01);
    // The cue is passed on every loop, but at most 64 starts are allowed.
    EXPECT_LE(m_Sounds.played.size(), 64u);
}

TEST_F(ClipObjectTest, FindKeyPointChangesOnlyThisObjectsCopy)
{
    CClipObject& o = Load(OneObject("", kTwoPoints));
    // FindKeyPoint returns this object's key point at exactly that time. Editing it leaves the
    // description's copy at 100.
    KeyPoint* k = o.FindKeyPoint(1000);
    ASSERT_NE(k, nullptr);
    k->p.x = 300;
    // A time with no key point gives null.
    EXPECT_EQ(o.FindKeyPoint(7), nullptr);
    EXPECT_FLOAT_EQ(o.GetDescription()->KeyPoints()[1].p.x, 100);
    // A clone copies the edited point, 300, into an array of its own.
    std::unique_ptr<CClipObject> copy(o.Clone());
    EXPECT_FLOAT_EQ(copy->GetKeyPoints()[1].p.x, 300);
    EXPECT_NE(copy->GetKeyPoints(), o.GetKeyPoints());
}

} // namespace
