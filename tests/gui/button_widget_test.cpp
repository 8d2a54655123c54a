// The push button: its states and events under the two-pass routing, its fade clock, its hit test
// by image alpha, its tile rounding and its sounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "app/loopback_sounds.h"
#include "core/timer.h"
#include "fixtures/imagewriter.h"
#include "fixtures/oggwriter.h"
#include "graphics/texture_manager.h"
#include "graphics/textures_alpha.h"
#include "graphics/textures_bindump.h"
#include "gui/button_widget.h"
#include "gui/cursor.h"
#include "gui/image_widget.h"
#include "gui/label_widget.h"
#include "gui/widget_factory.h"
#include "gui/widget_manager.h"
#include "gui_test_helpers.h"
#include "sound/sound.h"
#include "sound/soundtype.h"

namespace {

using namespace qz;
using gui::CButtonWidget;
using misc::Vector;

// Runs during static initialisation, before the audio manager can open a device, so OpenAL Soft
// uses its null output. The 0 for overwrite keeps any value the environment already holds, and the
// result sits in a global only so that the call runs.
const int g_NullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

// 192 x 48: four 48-pixel frames; the normal frame's top-left 8 x 8 corner is transparent.
std::vector<uint32_t> StripPixels()
{
    // Rows are 192 pixels wide, so pixel (x, y) sits at y * 192 + x and frame i covers columns i *
    // 48 to i * 48 + 47. Only frame 0 gets the clear corner, which the alpha hit test later finds
    // at local (2, 2).
    std::vector<uint32_t> pixels(192 * 48, 0xFFFFFFFFu);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[size_t(y) * 192 + x] = 0x00FFFFFFu;
    return pixels;
}

// Textures and sounds declared once in a working folder kept for the whole process.
core::CAudioManager* UseButtonResources()
{
    // Built once, on the first call, as a function-local static. The recording device comes first,
    // then the strip image and resources.xml that the bindump loads, then the tone and sounds.xml
    // that the loopback audio loads. The working folder lives as long as the object.
    struct Setup {
        qz::testing::WorkFolder folder{"qz_button_tests_"};
        core::CAudioManager* audio = nullptr;
        Setup()
        {
            qz::testing::UseRecordingDevice();
            fixtures::WriteBytes("img/strip.png", fixtures::MakePng(StripPixels(), 192, 48));
            std::filesystem::create_directories("properties");
            std::ofstream("properties/resources.xml")
                << "<?xml version=\"1.0\"?><r><surfaces><surface path=\"img/strip.png\"/></surfaces>"
                   "<group id=\"g\"><image id=\"strip\" path=\"img/strip.png\"/></group></r>";
            // Must be loaded before BuildTextureInformation, which reads it next.
            auto* dump = new core::CTexturesBindump(); // read by the manager to the end
            EXPECT_TRUE(dump->Load());
            core::CTextureManager::Instance().BuildTextureInformation(dump);
            // One second of tone serves all three sound ids, so NewSounds tells the sounds apart
            // by their type names, not by file.
            fixtures::OggTone tone;
            tone.seconds = 1.0;
            EXPECT_TRUE(fixtures::WriteOggTone("sfx/tone.ogg", tone));
            std::ofstream("properties/sounds.xml")
                << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<sounds>"
                   "<sound id=\"over\" file=\"sfx/tone.ogg\"/><sound id=\"press\" file=\"sfx/tone.ogg\"/>"
                   "<sound id=\"denied\" file=\"sfx/tone.ogg\"/></sounds>\n";
            audio = qz::testing::LoadSoundsOnLoopback();
        }
    };
    // Each test's SetUp calls this, but only the first call does the setup; every later call
    // returns the same audio manager.
    static Setup setup;
    return setup.audio;
}

// The parent: records the events its children fire.
class EventParent : public gui::CWidget {
public:
    // 400 x 400 holds both test points: 120 lands inside the 48 x 48 button placed at (100, 100),
    // and 300 lands outside it but still inside the parent.
    EventParent() : CWidget("parent") { SetSize(400, 400); }
    // Only the event name is kept, in firing order; the sending child is not recorded.
    void OnChildAction(const char* name, gui::CWidget*) override { events.push_back(name); }
    std::vector<std::string> events;
};

// Colours are four numbers given to Color in the same order, as the disabled label's Color(128,
// 50, 50, 50) shows. "instant" has a fade time of 0 and no sounds, "alpha" turns on the alpha hit
// test, "tiled" sets a horizontal tile step, and "bare" has no image at all.
const char* kTemplates = R"(<templates>
  <label_template id="caption" font=""/>
  <button_template id="plain" image="strip" image_fade_time="100" sound_on_press="press" sound_on_over="over"
      sound_on_disabled_press="denied" label_template="caption" color_normal="#255 10 20 30"
      color_over="#255 110 120 130" color_pressed="#255 0 0 255" color_disabled="#128 50 50 50"/>
  <button_template id="instant" image="strip" image_fade_time="0" label_template="caption"
      color_normal="#255 10 20 30" color_over="#255 110 120 130"/>
  <button_template id="alpha" image="strip" use_alpha="true"/>
  <button_template id="tiled" image="strip" tile_step_x="16"/>
  <button_template id="bare"/>
</templates>)";

struct ButtonTest : ::testing::Test {
    // Runs before every test. The shared resources come first, the widget kinds must be registered
    // before Make asks the factory, and the cursor is reset to the pointer so cursor checks start
    // from a known kind.
    void SetUp() override
    {
        audio = UseButtonResources();
        ASSERT_NE(audio, nullptr);
        gui::CWidgetManager::RegisterStandardWidgets();
        gui::CCursor::Instance().SetCursor(gui::CCursor::CursorPointer);
    }

    // A button made by the factory and loaded from `attributes` (style "plain" unless they name
    // one), placed at (100, 100) in the parent.
    boost::intrusive_ptr<CButtonWidget> Make(const std::string& attributes)
    {
        // Any attributes containing the text button_template suppress the default, so the template
        // they name is the only one the element carries.
        const std::string style =
            attributes.find("button_template") == std::string::npos ? "button_template=\"plain\" " : "";
        qz::testing::Description element("<button_widget id=\"b\" x=\"100\" y=\"100\" " + style + attributes + "/>");
        // The factory builds by registered name; the cast gives access to the button's own
        // getters.
        boost::intrusive_ptr<CButtonWidget> button(
            static_cast<CButtonWidget*>(gui::WidgetFactory::Instance().Create("button_widget")));
        // The template document goes in with the element so the style attribute resolves against
        // kTemplates.
        button->Load(element.Element(), templates.Element());
        // Once added, the button gets the mouse calls below through the parent, and the parent
        // receives its OnChildAction events.
        parent->AddWidget(button);
        return button;
    }

    // Both passes, as the widget manager sends them; positions in the parent.
    void Move(int x, int y)
    {
        // The false pass is the direct one and the true pass is the broadcast. The button's
        // broadcast mask holds mouse move and mouse up, which is how it hears the pointer leave
        // and a release away from it.
        parent->OnMouseMove({x, y}, 0, false);
        parent->OnMouseMove({x, y}, 0, true);
    }
    void Down(int x, int y, int button = gui::CBaseWidget::LeftButton)
    {
        parent->OnMouseDown({x, y}, button, 0, false);
        parent->OnMouseDown({x, y}, button, 0, true);
    }
    void Up(int x, int y, int button = gui::CBaseWidget::LeftButton)
    {
        parent->OnMouseUp({x, y}, button, 0, false);
        parent->OnMouseUp({x, y}, button, 0, true);
    }
    void DoubleClick(int x, int y)
    {
        parent->OnDoubleClick({x, y}, 0, false);
        parent->OnDoubleClick({x, y}, 0, true);
    }

    // The names of the sounds started since the last call (handles count up and are never reused).
    std::vector<std::string> NewSounds()
    {
        std::vector<std::string> names;
        // FindSound gives null past the newest handle, so the loop stops there. With m_LastSound
        // at 0 and handles 1 to 3 started, three names come back and m_LastSound ends at 3, so the
        // next call starts at 4.
        while (sound::CSound* s = audio->FindSound(m_LastSound + 1)) {
            ++m_LastSound;
            names.push_back(audio->GetSoundTypeName(s->GetType()));
        }
        return names;
    }

    core::CAudioManager* audio = nullptr;
    // Parsed again for each test, like the parent below, so only the shared resources carry from
    // one test to the next.
    qz::testing::Description templates{kTemplates};
    boost::intrusive_ptr<EventParent> parent{new EventParent()};
    // Highest sound handle NewSounds has already reported, 0 before any.
    uint32_t m_LastSound = 0;

    // Stops every playing tone so sounds from one test do not carry into the next.
    void TearDown() override { audio->StopAll(0.f); }
};

using Strings = std::vector<std::string>;

TEST_F(ButtonTest, FactoryMadeAndLoadedButtonShowsTheStripAndFacesItsOverFrame)
{
    EXPECT_TRUE(gui::WidgetFactory::Instance().IsRegistered("button_widget"));
    auto b = Make("text=\"Play\"");
    // One 48 x 48 frame of the 192 x 48 strip gives the button its size.
    EXPECT_EQ(b->GetSize(), Vector<float>(48, 48));
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateNormal);
    // A K of -1 runs the fade clock toward 0. At 0 the fade test shows the over frame fully
    // visible and the normal frame clear, which is the over direction the test name means.
    EXPECT_EQ(b->GetFadeTimer()->GetK(), -1.f);
    EXPECT_EQ(b->GetBroadcastMask() & (gui::CWidget::BroadcastOnMouseMove | gui::CWidget::BroadcastOnMouseUp),
              uint32_t(gui::CWidget::BroadcastOnMouseMove | gui::CWidget::BroadcastOnMouseUp));
    for (int i = 0; i < 4; ++i) {
        gui::CImageWidget* frame = b->GetStateImage(i);
        ASSERT_NE(frame, nullptr);
        // Frame i cuts its own 48-pixel slice; frame 2, for example, starts at x = 96.
        EXPECT_EQ(frame->GetImage().GetSourceRect(), misc::Rect<short>(short(i * 48), 0, 48, 48));
        EXPECT_EQ(frame->GetImage().GetFlags(), graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
        // Only the normal and over frames (0 and 1) start visible; the pressed and disabled frames
        // start hidden.
        EXPECT_EQ(frame->HasFlags(gui::CBaseWidget::FlagHidden), i > 1) << i;
        EXPECT_EQ(frame->GetSize(), b->GetSize());
    }
    // Front first: the label, then the frames 0 to 3, so the normal frame lies in front of the others.
    std::vector<gui::CWidget*> order;
    for (const auto& child : b->GetWidgetList())
        order.push_back(child.get());
    // Five children: the label and the four frames.
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], b->GetLabel());
    EXPECT_EQ(order[1], b->GetStateImage(0));
    EXPECT_EQ(order[4], b->GetStateImage(3));
    EXPECT_EQ(b->GetText(), u"Play");

    // Built directly: no label, the size of one frame, and the same direction.
    boost::intrusive_ptr<CButtonWidget> direct(new CButtonWidget(graphics::CImage("strip"), nullptr, "d", 0, 0));
    EXPECT_EQ(direct->GetSize(), Vector<float>(48, 48));
    EXPECT_EQ(direct->GetFadeTimer()->GetK(), -1.f);
    direct->SetText(u"ignored");
    EXPECT_EQ(direct->GetText(), u"");

    // No image: no frames, the label's size only.
    auto bare = Make("button_template=\"bare\"");
    // Without an image no frame is made, so even index 0 gives null.
    EXPECT_EQ(bare->GetStateImage(0), nullptr);
    EXPECT_EQ(bare->GetSize(), Vector<float>(0, 0));
}

TEST_F(ButtonTest, EventAndStateSequences)
{
    // One action, where it happens in the parent, and the state and events expected right after
    // it.
    struct Step {
        char what; // m: move, d: down, u: up, r: right down+up, c: double click
        int x, y;
        int state;
        Strings events;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Strings sounds;
    };
    // The button spans 100 to 147 on both axes, so 120 is over it and 300 is away from it.
    const int on = 120, off = 300;
    // States are 0 normal, 1 over and 2 pressed, as the named constants in the first cases show. A
    // press that leaves and is released outside ends normal, with no pressed event and no
    // lost_over. A double click counts as a second press and plays the press sound again.
    const Case cases[] = {
        {"press and release",
         {{'m', on, on, CButtonWidget::StateOver, {"overed"}},
          {'d', on, on, CButtonWidget::StatePressed, {}},
          {'u', on, on, CButtonWidget::StateOver, {"pressed"}}},
         {"over", "press"}},
        {"press, leave, release outside",
         {{'m', on, on, CButtonWidget::StateOver, {"overed"}},
          {'d', on, on, CButtonWidget::StatePressed, {}},
          {'m', off, off, CButtonWidget::StatePressed, {}},
          {'u', off, off, CButtonWidget::StateNormal, {}},
          {'m', off, on, CButtonWidget::StateNormal, {}}},
         {"over"}},
        {"over and leave", {{'m', on, on, 1, {"overed"}}, {'m', off, off, 0, {"lost_over"}}}, {"over"}},
        {"right click", {{'m', on, on, 1, {"overed"}}, {'r', on, on, 1, {"pressed"}}}, {"over", "press"}},
        {"double click",
         {{'m', on, on, 1, {"overed"}},
          {'d', on, on, 2, {}},
          {'u', on, on, 1, {"pressed"}},
          {'c', on, on, 2, {}},
          {'u', on, on, 1, {"pressed"}}},
         {"over", "press", "press"}},
    };
    for (const Case& c : cases) {
        // Removing the last case's button keeps it from hearing these events, and draining
        // NewSounds leaves only this case's sounds to compare.
        parent->RemoveAllWidgets();
        NewSounds();
        auto b = Make("");
        for (const Step& s : c.steps) {
            // Cleared for each step, so each expectation covers only the events of its own action.
            parent->events.clear();
            switch (s.what) {
            case 'm': Move(s.x, s.y); break;
            case 'd': Down(s.x, s.y); break;
            case 'u': Up(s.x, s.y); break;
            case 'r':
                Down(s.x, s.y, gui::CBaseWidget::RightButton);
                Up(s.x, s.y, gui::CBaseWidget::RightButton);
                break;
            case 'c': DoubleClick(s.x, s.y); break;
            }
            EXPECT_EQ(b->GetButtonStateInt(), s.state) << c.name << " at " << s.what;
            EXPECT_EQ(parent->events, s.events) << c.name << " at " << s.what;
        }
        EXPECT_EQ(NewSounds(), c.sounds) << c.name;
    }
}

TEST_F(ButtonTest, DisabledButtonFiresNothingAndPlaysItsSoundOnlyOnAReleaseOverIt)
{
    auto b = Make("disabled=\"true\"");
    NewSounds();
    // Frame 3, the disabled frame, is the only one shown, and the label takes color_disabled from
    // the template.
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateDisabled);
    EXPECT_FALSE(b->GetStateImage(3)->HasFlags(gui::CBaseWidget::FlagHidden));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(b->GetStateImage(i)->HasFlags(gui::CBaseWidget::FlagHidden));
    EXPECT_EQ(b->GetLabel()->GetColor(), graphics::Color(128, 50, 50, 50));
    // A move, a full click over the button, then a press over it released at (300, 300). Only the
    // release over it plays "denied", and no event reaches the parent.
    Move(120, 120);
    Down(120, 120);
    Up(120, 120);
    Down(120, 120);
    Up(300, 300);
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateDisabled);
    EXPECT_TRUE(parent->events.empty());
    EXPECT_EQ(NewSounds(), Strings{"denied"});

    // Re-enabling returns to the normal state with the clock running in the over direction again,
    // after which the button fires as usual.
    b->DisableButton(false);
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateNormal);
    EXPECT_EQ(b->GetFadeTimer()->GetK(), -1.f);
    EXPECT_TRUE(b->GetStateImage(3)->HasFlags(gui::CBaseWidget::FlagHidden));
    Move(120, 120);
    Down(120, 120);
    Up(120, 120);
    EXPECT_EQ(parent->events, (Strings{"overed", "pressed"}));
}

TEST_F(ButtonTest, FadeStepsFollowTheClockAndFadeTimeZeroSwitchesAtOnce)
{
    auto b = Make("");
    core::CTimer* clock = b->GetFadeTimer();
    gui::CImageWidget* rest = b->GetStateImage(0);
    gui::CImageWidget* target = b->GetStateImage(1);
    struct Case {
        // The time set, the time after clamping to 0..100, both frame alphas and the label colour.
        int time, clamped, restAlpha, targetAlpha;
        graphics::Color label;
    };
    // At 50 the normal frame is 255 * 50 / 100 = 127.5, kept as 127, and the label sits halfway
    // between over (110, 120, 130) and normal (10, 20, 30), at (60, 70, 80). The times -20 and 250
    // clamp to the ends. The over frame is opaque at 50 and clear at 100, since the normal frame
    // lies in front of it.
    const Case cases[] = {
        {100, 100, 255, 0, graphics::Color(255, 10, 20, 30)},
        {50, 50, 127, 255, graphics::Color(255, 60, 70, 80)},
        {-20, 0, 0, 255, graphics::Color(255, 110, 120, 130)},
        {250, 100, 255, 0, graphics::Color(255, 10, 20, 30)},
    };
    for (const Case& c : cases) {
        clock->SetK(0.f); // the test sets the time itself
        clock->SetTime(c.time);
        // Update clamps the time and derives both alphas and the label colour from it.
        b->Update();
        EXPECT_EQ(clock->GetTime(), c.clamped) << c.time;
        EXPECT_EQ(rest->GetColor().Alpha, c.restAlpha) << c.time;
        EXPECT_EQ(target->GetColor().Alpha, c.targetAlpha) << c.time;
        EXPECT_EQ(b->GetLabel()->GetColor(), c.label) << c.time;
    }

    // With a fade time of 0, each Update jumps straight to the end the clock runs toward.
    auto instant = Make("button_template=\"instant\"");
    instant->Update();
    EXPECT_EQ(instant->GetStateImage(0)->GetColor().Alpha, 0);
    EXPECT_EQ(instant->GetStateImage(1)->GetColor().Alpha, 255);
    EXPECT_EQ(instant->GetLabel()->GetColor(), graphics::Color(255, 110, 120, 130));
    Move(300, 300); // away: the clock turns toward the rest frame
    EXPECT_EQ(instant->GetFadeTimer()->GetK(), 1.f);
    // After the turn, the next Update shows the normal frame and the normal label colour at once.
    instant->Update();
    EXPECT_EQ(instant->GetStateImage(0)->GetColor().Alpha, 255);
    EXPECT_EQ(instant->GetStateImage(1)->GetColor().Alpha, 0);
    EXPECT_EQ(instant->GetLabel()->GetColor(), graphics::Color(255, 10, 20, 30));
}

TEST_F(ButtonTest, UseAlphaMissesTransparentPixelsAndShowsNoHandThere)
{
    auto b = Make("button_template=\"alpha\"");
    EXPECT_TRUE(b->GetUseAlpha());
    // HitTest takes button-local points: (2, 2) lies in the strip's transparent corner, and (20,
    // 20) lies on opaque pixels.
    EXPECT_FALSE(b->HitTest({2, 2}));
    EXPECT_TRUE(b->HitTest({20, 20}));
    // (102, 102) in the parent is local (2, 2), a miss, so the cursor, the state and the click all
    // stay untouched.
    Move(102, 102);
    EXPECT_EQ(gui::CCursor::Instance().GetCursor(), gui::CCursor::CursorPointer);
    EXPECT_EQ(b->GetButtonState(), CButtonWidget::StateNormal);
    Down(102, 102);
    Up(102, 102);
    EXPECT_TRUE(parent->events.empty());
    // (120, 120) hits opaque pixels, so the hand shows.
    Move(120, 120);
    EXPECT_EQ(gui::CCursor::Instance().GetCursor(), gui::CCursor::CursorHand);

    // The element's value wins over the style's; without frames nothing is hit.
    EXPECT_FALSE(Make("button_template=\"alpha\" use_alpha=\"false\"")->GetUseAlpha());
    // The alpha test reads the frames, so a bare button misses even inside its 40 x 40 size.
    auto bare = Make("button_template=\"bare\" use_alpha=\"true\"");
    bare->SetSize(40, 40);
    EXPECT_FALSE(bare->HitTest({20, 20}));
}

TEST_F(ButtonTest, TileStepsRoundTheMiddleToWholeTiles)
{
    auto b = Make("button_template=\"tiled\"");
    // Only x has a step; a 0 in y leaves heights as given.
    EXPECT_EQ(b->GetTileStep(), Vector<int>(16, 0));
    // 128 of the width lies outside the tiled middle (192 leaves an inner 64). A width of 200
    // leaves 72, which rounds to 80, five 16-pixel tiles, for a width of 208.
    b->SetSize(200, 48);
    EXPECT_EQ(b->GetSize(), Vector<float>(208, 48));
    b->SetSize(192, 48); // inner 64: already whole tiles
    EXPECT_EQ(b->GetSize(), Vector<float>(192, 48));
    // The normal frame follows the button's rounded size.
    EXPECT_EQ(b->GetStateImage(0)->GetSize(), Vector<float>(192, 48));
}

} // namespace
