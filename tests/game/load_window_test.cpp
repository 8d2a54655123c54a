// The loading window on the application's own clock (a clock of the test's own): the logo
// sequence with fixture logos, then the load step, the progress clip's fade and the one hand-over
// to the scripts' "Run".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <lua.hpp>

#include "core/settings.h"
#include "core/settings_group.h"
#include "core/time_manager.h"
#include "fixtures/imagewriter.h"
#include "game/branch.h"
#include "game/load_window.h"
#include "game/profile_manager.h"
#include "graphics/renderer.h"
#include "gui/clip_widget.h"
#include "gui/image_widget.h"
#include "gui/widget_manager.h"
#include "misc/anim/clip.h"
#include "misc/anim/clip_object.h"
#include "lua/lua.h"
#include "misc/anim/clip_test_support.h"
#include "support/app_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace qz;
using misc::Vector;

// The program clock's time in milliseconds. At sets it and pushes it to the time manager.
double g_Now = 0;
// Before anything asks for the program's time manager.
const bool g_ClockSet = (core::CTimeManager::SetInstanceClock([] { return g_Now; }), true);

// "progress" plays once over 1000 ms, "story" over 2500 ms; every object of "looping" loops.
const char* const kClips = R"(<?xml version="1.0"?><clips>
<Clip id="progress" w="100" h="10">
  <image id="bar" vis="true"><kp t="0" p="0 0" c="-1"/><kp t="1000" p="100 0" c="-1"/></image>
</Clip>
<Clip id="story" w="100" h="100">
  <image id="a" vis="true"><kp t="0" p="0 0" c="-1"/><kp t="2500" p="10 0" c="-1"/></image>
  <image id="b" vis="true" at="1"><kp t="0" p="0 0" c="-1"/><kp t="9000" p="10 0" c="-1"/></image>
</Clip>
<Clip id="looping" w="100" h="100">
  <image id="a" vis="true" at="1"><kp t="0" p="0 0" c="-1"/><kp t="2500" p="10 0" c="-1"/></image>
</Clip>
</clips>)";

// Builds w x h pixels of one ARGB colour. The size_t cast keeps w * h from being computed in 32
// bits.
std::vector<uint32_t> Solid(uint32_t w, uint32_t h, uint32_t argb)
{
    return std::vector<uint32_t>(size_t(w) * h, argb);
}

class LoadWindowTest : public qz::testing::AppFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_ClockSet);
        AppFixture::SetUp();
        std::filesystem::create_directories("properties");
        std::filesystem::create_directories("scripts");
        // logos_save_proportions false turns the renderer's keep-aspect off while the logos show.
        // The first test checks that it comes back afterwards.
        std::ofstream("properties/constants.xml")
            << "<?xml version=\"1.0\"?><Constants><default_options>"
               "<option id=\"logos_save_proportions\" value=\"false\"/></default_options></Constants>";
        // Run increments the global runs, so Runs() counts hand-overs. Each window shares this
        // state, so the count adds up across windows in one test.
        std::ofstream("scripts/main.lua") << "runs = 0 function Init(app) end function Run() runs = runs + 1 end";
        // The clock is set before Init, so the app starts at the test's time 0.
        At(0);
        ASSERT_TRUE(app.Init());
        cliptest::LoadStore(kClips);
    }
    void TearDown() override
    {
        window.reset();
        game::g_ProfileManager::Instance().Clear();
        app.DoShutdown();
        AppFixture::TearDown();
    }

    static void At(float ms)
    {
        // Test times are offsets from 500000 ms, so At(0) is the start and never the clock's zero.
        g_Now = 500000.0 + ms;
        core::CTimeManager::Instance().Update();
    }
    // The two logos: red 64 x 32 and green 40 x 20, and files that are no logo: a header
    // without pixels and a picture 2 pixels wide.
    static void WriteLogos()
    {
        std::filesystem::create_directories("branch");
        fixtures::WriteBytes("branch/logo1.jpg", fixtures::MakeJpeg(Solid(64, 32, 0xFFFF0000u), 64, 32));
        // Logo 2 is cut to a third of its bytes and cannot be read. Logo 3 is 2 pixels wide, and
        // logo 4 is never written. Only logos 1 and 5 count.
        fixtures::Bytes cut = fixtures::MakeJpeg(Solid(50, 50, 0xFF0000FFu), 50, 50);
        cut.resize(cut.size() / 3);
        fixtures::WriteBytes("branch/logo2.jpg", cut);
        fixtures::WriteBytes("branch/logo3.jpg", fixtures::MakeJpeg(Solid(2, 50, 0xFF0000FFu), 2, 50));
        fixtures::WriteBytes("branch/logo5.jpg", fixtures::MakeJpeg(Solid(40, 20, 0xFF00FF00u), 40, 20));
    }
    void MakeWindow(bool skipWaiting, const char* story = nullptr)
    {
        window = new game::CLoadWindow(skipWaiting);
        // Empty descriptions give the window no widgets of its own. The progress clip, and the
        // story if one is named, are added under the ids the window looks for.
        window->Load(core::CSettingsGroup::Empty(), core::CSettingsGroup::Empty());
        window->SetSize(1024, 768);
        progress = AddClip("loading_progress", "progress");
        if (story)
            AddClip("loading_story", story);
    }
    gui::CClipWidget* AddClip(const char* id, const char* clip)
    {
        boost::intrusive_ptr<gui::CClipWidget> w(new gui::CClipWidget(gui::WidgetId(id)));
        EXPECT_TRUE(w->GetClip().Load(StringA88(clip), true));
        window->AddWidget(w);
        return w.get();
    }
    void Click()
    {
        // Each click is sent twice, once per pass value. The skip test shows that this still
        // advances only one logo.
        for (bool pass : {false, true})
            window->OnMouseDown({500, 400}, 0, 0, pass);
    }
    int Runs() const
    {
        // Reads the global runs from the app's main Lua state and pops it, leaving the stack as it
        // was.
        lua_State* L = app.GetMainLua()->GetLuaState();
        lua_getglobal(L, "runs");
        const int runs = int(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return runs;
    }
    int LogoAlpha() const { return window->GetBranch()->GetImageWidget()->GetColor().Alpha; }
    Vector<float> LogoSize() const { return window->GetBranch()->GetImageWidget()->GetSize(); }

    qz::testing::FramesApp app;
    boost::intrusive_ptr<game::CLoadWindow> window;
    gui::CClipWidget* progress = nullptr;
};

TEST_F(LoadWindowTest, LogosFadeInStayAndFadeOutThenTheLoadRunsAndTheAspectComesBack)
{
    WriteLogos();
    graphics::CRenderer* renderer = app.GetRenderer();
    renderer->SetKeepAspect(true);
    {
        const qz::testing::LogCapture log;
        MakeWindow(false, "story");
        EXPECT_TRUE(log.Contains("[app][2]: logo \"branch/logo2.jpg\" cannot be read")) << log.Text();
        EXPECT_FALSE(log.Contains("logo4.jpg\" cannot")) << "a logo the game does not ship is no fault";
    }
    game::CBranch* branch = window->GetBranch();
    EXPECT_EQ(branch->GetLogoCount(), 2u) << "a cut file and a picture 2 pixels wide are no logos";
    EXPECT_FALSE(renderer->GetKeepAspect()) << "logos_save_proportions while the logos run";
    EXPECT_EQ(window->GetColor(), graphics::Color(0u)) << "the content stays hidden";
    EXPECT_EQ(LogoSize(), Vector<float>(64, 32));
    // The logo is centred: ((1024 - 64) / 2, (768 - 32) / 2) = (480, 368).
    EXPECT_EQ(branch->GetImageWidget()->GetOffset(), Vector<float>((1024 - 64) / 2, (768 - 32) / 2));
    const struct {
        float t;
        int alpha;
        Vector<float> size;
    } frames[] = {
        {500, 127, {64, 32}}, {2000, 255, {64, 32}}, {3500, 127, {64, 32}}, {4000, 0, {40, 20}}, {4500, 127, {40, 20}},
    };
    for (const auto& f : frames) {
        At(f.t);
        window->Update();
        EXPECT_EQ(LogoAlpha(), f.alpha) << f.t;
        EXPECT_EQ(LogoSize(), f.size) << f.t;
        EXPECT_FALSE(window->HasLoaded()) << f.t;
    }
    At(8000);
    window->Update();
    EXPECT_FALSE(branch->IsFinished()) << "the last logo went; the sequence ends at the next update";
    At(8010);
    window->Update();
    EXPECT_TRUE(branch->IsFinished());
    EXPECT_TRUE(renderer->GetKeepAspect());
    EXPECT_TRUE(window->HasLoaded()) << "the load follows the logos in the same update";
    EXPECT_EQ(window->GetColor(), graphics::Color(0xFFFFFFFFu));
    // 1000 ms comes from the progress clip's last keyframe and 2500 ms from story object a. Object
    // b, with at="1", is left out of the story length.
    EXPECT_EQ(window->GetProgressLength(), 1000);
    EXPECT_EQ(window->GetStoryLength(), 2500.f) << "the play-once object; the looping one does not count";
    EXPECT_EQ(Runs(), 0);
}

TEST_F(LoadWindowTest, AClickSkipsALogoAtOnceAndAClickOnTheLastEndsTheSequenceAtTheNextUpdate)
{
    WriteLogos();
    app.GetRenderer()->SetKeepAspect(true);
    MakeWindow(false, "story");
    At(300);
    window->Update();
    // The click at 300 ms jumps straight to the second logo (40 x 20) at alpha 0.
    Click();
    EXPECT_EQ(LogoSize(), Vector<float>(40, 20)) << "one logo per click, though both passes see it";
    EXPECT_EQ(LogoAlpha(), 0);
    Click();
    EXPECT_FALSE(window->GetBranch()->IsFinished());
    // Finishing waits for the next update after the last logo's click, and the load then happens
    // in that same update.
    At(320);
    window->Update();
    EXPECT_TRUE(window->GetBranch()->IsFinished());
    EXPECT_TRUE(app.GetRenderer()->GetKeepAspect());
    EXPECT_TRUE(window->HasLoaded());
}

// The window's clips come from its description; hidden behind the logos, they wait, and start
// from their beginning when the load shows them.
TEST_F(LoadWindowTest, ItsClipsStartWhenTheyAreShown)
{
    WriteLogos();
    gui::CWidgetManager::RegisterStandardWidgets();
    core::CSettings description;
    ASSERT_TRUE(description.LoadXmlString("<?xml version=\"1.0\"?><window id=\"loading\">"
                                          "<clip_widget id=\"loading_progress\" clip=\"progress\"/>"
                                          "<clip_widget id=\"loading_story\" clip=\"story\"/></window>"));
    ASSERT_NE(description.GetFirstChildRef(), nullptr);
    window = new game::CLoadWindow(false);
    window->Load(*description.GetFirstChildRef(), core::CSettingsGroup::Empty());
    gui::CClipWidget* story = nullptr;
    for (const auto& child : window->GetWidgetList())
        if (auto* clip = dynamic_cast<gui::CClipWidget*>(child.get()); clip && clip->GetId().Equals(gui::WidgetId("loading_story")))
            story = clip;
    ASSERT_NE(story, nullptr);
    auto storyTime = [&] {
        misc::anim::CClip::ConstObjectIterator it;
        story->GetClip().EnumObjects(it);
        return it.IsEnd() ? -1 : it.Get()->GetTime();
    };
    auto storyState = [&] {
        misc::anim::CClip::ConstObjectIterator it;
        story->GetClip().EnumObjects(it);
        return it.IsEnd() ? -1 : it.Get()->GetAnimationState();
    };

    for (float t : {0.f, 1500.f, 3000.f}) {
        At(t);
        window->Update();
        // The first logo lasts 4000 ms, so the content stays hidden at every time checked here.
        ASSERT_FALSE(window->HasLoaded()) << "the first logo shows for 4 s";
        EXPECT_EQ(storyState(), misc::anim::CClipObject::AnimationStateStopped) << t;
        EXPECT_EQ(storyTime(), 0) << "nothing of the story has played behind the logo at " << t;
    }
    Click(); // the logos skipped: the content shows at the next update
    Click();
    At(3100);
    window->Update();
    ASSERT_TRUE(window->HasLoaded());
    // Shown at 3100, the story runs from its start, so at 3600 its time is 500.
    EXPECT_EQ(storyState(), misc::anim::CClipObject::AnimationStatePlaying);
    At(3600);
    window->Update();
    EXPECT_EQ(storyTime(), 500) << "the story runs from the moment it is shown";
}

TEST_F(LoadWindowTest, SkippedWaitingFinishesRightAfterTheLoadAndOnlyOnce)
{
    // No logos are written and waiting is skipped, so one update loads, finishes and calls Run.
    MakeWindow(true, "story");
    window->Update();
    EXPECT_TRUE(window->HasLoaded());
    EXPECT_TRUE(window->IsFinished());
    EXPECT_EQ(Runs(), 1);
    game::g_ProfileManager::Instance().CreateProfile(u"Ann", true);
    // Later updates and clicks, even with a profile, do not call Run again.
    for (float t : {1500.f, 3000.f}) {
        At(t);
        window->Update();
        Click();
    }
    EXPECT_EQ(Runs(), 1);
}

TEST_F(LoadWindowTest, TheProgressClipFadesInOneSecondAndAClickThenNeedsAProfile)
{
    MakeWindow(false, "story");
    At(100);
    window->Update();
    ASSERT_TRUE(window->HasLoaded());
    EXPECT_EQ(window->GetProgressClipWidget(), progress);
    const struct {
        float t;
        int alpha;
    } frames[] = {{100, 255}, {600, 128}, {1099, 1}, {1100, 0}};
    for (const auto& f : frames) {
        At(f.t);
        window->Update();
        EXPECT_EQ(progress->GetColor().Alpha, f.alpha) << f.t;
    }
    // Without a profile a click does nothing. Once a profile exists, a click hands over to Run.
    Click();
    EXPECT_EQ(Runs(), 0) << "no profile: the window waits for the story";
    game::g_ProfileManager::Instance().CreateProfile(u"Ann", true);
    Click();
    EXPECT_EQ(Runs(), 1);
    At(5000);
    window->Update();
    Click();
    EXPECT_EQ(Runs(), 1) << "the story's end after the hand-over changes nothing";
}

TEST_F(LoadWindowTest, TheStoryEndsTheWaitOrALoopingStoryNone)
{
    MakeWindow(false, "story");
    At(100);
    window->Update();
    // The story loaded at 100 plays 2500 ms, so Run comes at 2600 and not at 2599.
    At(2599);
    window->Update();
    EXPECT_EQ(Runs(), 0);
    At(2600);
    window->Update();
    EXPECT_EQ(Runs(), 1) << "the story has played";

    MakeWindow(false, "looping");
    At(3000);
    window->Update();
    // Every object of "looping" loops, so the story length is -1. The window finishes at its first
    // update, and runs reaches 2 because the count carries over from the first window.
    EXPECT_EQ(window->GetStoryLength(), -1.f);
    EXPECT_TRUE(window->IsFinished()) << "a story that only loops does not hold the window";
    EXPECT_EQ(Runs(), 2);
}

} // namespace
