// The game's window effects on the application clock (a clock of the test's own): offsets,
// matrices, colours and flags frame by frame, the shadows drawn on the recording device, the
// proxy that keeps a closing window on screen, and the registry that makes them by name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>

#include <boost/intrusive_ptr.hpp>

#include "app/application.h"
#include "core/settings.h"
#include "core/time_manager.h"
#include "game/color_change_effect.h"
#include "game/draw_window_widget.h"
#include "game/effect_settings.h"
#include "game/simple_scene_effect.h"
#include "game/up_down_effects.h"
#include "game/window_effects.h"
#include "game/window_shadow_effect.h"
#include "game/window_show_hide_effect.h"
#include "gui/base_window.h"
#include "gui/window_effect_registry.h"
#include "misc/float_matrix.h"
#include "recording_renderer.h"
#include "support/log_capture.h"

namespace {

using namespace qz;
using gui::CBaseWidget;
using misc::Vector;

// This is the time the installed clock returns. At() sets it from a base of 100000.
double g_Now = 0;
// Before anything asks for the program's time manager.
const bool g_ClockSet = (core::CTimeManager::SetInstanceClock([] { return g_Now; }), true);

// The show effect waits 300 ms, then grows from half size over 500 ms, starting at begin_color.
// The hide effect shrinks to half over 400 ms with an empty shift_time and fades to end_color.
// instant_effect has a time of 0, going from scale 3 to scale 2.
const char* const kEffects = R"(<?xml version="1.0"?><Effects><windows>
  <gui_effect id="show_window_effect" begin_scale="0.5 0.5" end_scale="1 1" time="500" shift_time="300"
              begin_color="#0 255 0 0"/>
  <gui_effect id="hide_window_effect" begin_scale="1 1" end_scale="0.5 0.5" time="400" shift_time=""
              end_color="#0 255 255 255"/>
  <gui_effect id="shadow_window_effect" shadow_color="#128 0 0 0" no_shadow_color="#0 0 0 0"/>
  <gui_effect id="instant_effect" begin_scale="3 3" end_scale="2 2" time="0"/>
</windows></Effects>)";

const char* const kConstants = R"(<?xml version="1.0"?><Constants>
  <up_down_effects drop_time="900" sin_time="2070" sin_height="18" sin_koef="5" go_up_time="600"/>
</Constants>)";

// A window that counts its instances, to see closed windows freed.
class CountedWindow : public gui::CBaseWindow {
public:
    // `alive` is shared by every test in the process, so checks on it rely on each test freeing
    // what it makes.
    CountedWindow() { ++alive; }
    ~CountedWindow() override { --alive; }
    static inline int alive = 0;
};

// An effect that counts its instances (it dies with the widget that holds it).
class CountedEffect : public gui::CEffect {
public:
    CountedEffect() { ++alive; }
    ~CountedEffect() override { --alive; }
    static inline int alive = 0;
};

// SetUp resets the up/down parameters so one test's LoadConstants does not carry into the next. It
// builds a 400 x 300 parent and a 200 x 100 window at (100, 50), and puts the clock at 0.
class WindowEffects : public qz::testing::RendererFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_ClockSet);
        RendererFixture::SetUp();
        ASSERT_TRUE(app.GetSettings()->LoadXmlString(kEffects));
        game::GetUpDownEffectParams() = game::UpDownEffectParams();
        parent = new gui::CBaseWindow;
        parent->SetSize(400, 300);
        window = new CountedWindow;
        window->SetOffset(100, 50);
        window->SetSize(200, 100);
        At(0);
    }

    // The application clock at `ms` after the test's start.
    static void At(float ms)
    {
        g_Now = 100000.0 + ms;
        core::CTimeManager::Instance().Update();
    }
    // Counts the effects of type Effect on `w` that are not dead.
    template <class Effect>
    size_t Count(const CBaseWidget& w) const
    {
        size_t n = 0;
        for (const auto& e : w.GetEffects())
            n += (dynamic_cast<Effect*>(e.get()) && !e->IsDead()) ? 1 : 0;
        return n;
    }
    void LoadConstants() { ASSERT_TRUE(app.GetSettings()->LoadXmlString(kConstants)); }
    static bool Near(const misc::Rect<float>& a, const misc::Rect<float>& b)
    {
        return std::fabs(a.x - b.x) <= 0.5f && std::fabs(a.y - b.y) <= 0.5f && std::fabs(a.width - b.width) <= 0.5f &&
               std::fabs(a.height - b.height) <= 0.5f;
    }
    // The effects' drawing under the widget (as the widget's Draw runs them), as device rects.
    std::vector<misc::Rect<float>> ShadowRects(CBaseWidget& w)
    {
        // This call empties what was recorded before, so only the effects' own fills come back.
        FilledRects();
        for (const auto& e : w.GetEffects())
            e->Draw(w, renderer.get());
        return FilledRects();
    }
    // Returns the parent's first CDrawWindowWidget child, or null once the proxy has removed
    // itself.
    game::CDrawWindowWidget* Proxy() const
    {
        for (const auto& child : parent->GetWidgetList())
            if (auto* proxy = dynamic_cast<game::CDrawWindowWidget*>(child.get()))
                return proxy;
        return nullptr;
    }

    core::CApplication app;
    boost::intrusive_ptr<gui::CBaseWindow> parent;
    boost::intrusive_ptr<gui::CBaseWindow> window;
};

// The window's centre is (200, 100). At 300, half scale makes it 100 x 50 with its corner at (150,
// 75). At 550 the scale is 0.75 (250 of 500 ms), giving 150 x 75 at (125, 62.5), and the shadow
// alpha is 128 * 0.5 = 64. At 800 the window is whole and enabled again.
TEST_F(WindowEffects, ShowScalesAboutTheCentreAfterItsShiftAndFadesTheShadowAndColourIn)
{
    window->AddEffect(game::GetWindowEffectRegistry().Create(u"show_window_effect"));
    const graphics::Color red(0, 255, 0, 0);
    const struct {
        float t;
        Vector<float> offset;
        float scale;
        bool disabled;
        int shadowAlpha; // -1: nothing drawn
    } frames[] = {
        {0, {100, 50}, 1, true, -1},
        {299, {100, 50}, 1, true, -1},
        {300, {150, 75}, 0.5f, true, -1}, // the shadow starts at alpha 0: nothing to fill yet
        {550, {125, 62.5f}, 0.75f, true, 64},
        {800, {100, 50}, 1, false, 128},
    };
    for (const auto& f : frames) {
        At(f.t);
        window->Update();
        EXPECT_EQ(window->GetOffset(), f.offset) << f.t;
        EXPECT_EQ(window->GetRotation(), misc::MatrixScale(f.scale, f.scale)) << f.t;
        EXPECT_EQ(window->HasFlags(CBaseWidget::FlagDisabled), f.disabled) << f.t;
        const auto rects = ShadowRects(*window);
        EXPECT_EQ(rects.size(), f.shadowAlpha < 0 ? 0u : 1u) << f.t;
        if (!rects.empty()) {
            EXPECT_TRUE(Near(rects[0], misc::Rect<float>(0, 0, 400, 300))) << f.t << ": the whole design area";
        }
    }
    At(0);
    // `other` starts its show at 299. At 1200, 299 + 300 + 500 = 1099 have passed, so it is back
    // to white.
    At(299);
    // Before its start the window shows "begin_color"; at the end its own colour again.
    boost::intrusive_ptr<gui::CBaseWindow> other(new gui::CBaseWindow);
    other->AddEffect(new game::CWindowShowEffect);
    EXPECT_EQ(other->GetColor(), red);
    At(1200);
    other->Update();
    EXPECT_EQ(other->GetColor(), graphics::Color(0xFFFFFFFFu));
    EXPECT_EQ(Count<game::CWindowShadowEffect>(*window), 1u) << "a lasting shadow after the show";
}

TEST_F(WindowEffects, ZeroTimesEndAtTheFirstUpdateOnceStarted)
{
    // A time of 0 ends the effect at the first Update. Scale 2 about the centre (200, 100) makes
    // the window 400 x 200 with its corner at (0, 0).
    boost::intrusive_ptr<gui::CEffect> scale(new game::CWindowShowHideBaseEffect("instant_effect"));
    window->AddEffect(scale);
    EXPECT_TRUE(window->HasFlags(CBaseWidget::FlagDisabled));
    window->Update();
    EXPECT_TRUE(scale->IsDead());
    EXPECT_FALSE(window->HasFlags(CBaseWidget::FlagDisabled));
    EXPECT_EQ(window->GetRotation(), misc::MatrixScale(2, 2));
    EXPECT_EQ(window->GetOffset(), Vector<float>(0, 0)) << "the centre (200, 100) stays";

    const graphics::Color target(200, 10, 20, 30);
    boost::intrusive_ptr<gui::CEffect> colour(new game::CColorChangeEffect(target, 0, 100));
    parent->AddEffect(colour);
    // At 99 ms the parent keeps its own white. At 100 it has the target colour, and the effect is
    // dead.
    At(99);
    parent->Update();
    EXPECT_EQ(parent->GetColor(), graphics::Color(0xFFFFFFFFu));
    At(100);
    parent->Update();
    EXPECT_EQ(parent->GetColor(), target);
    EXPECT_TRUE(colour->IsDead());
}

TEST_F(WindowEffects, ColourChannelsTruncateTowardZeroAndClamp)
{
    // 255 * 0.5 = 127.5 is cut to 127, and 255 * 0.001 is about 0.25, which is cut to 0. A factor
    // of 2 would give 510 and is clamped to 255.
    EXPECT_EQ(game::BlendEffectColor(graphics::Color(0, 0, 0, 0), graphics::Color(255, 255, 255, 255), 0.5f),
              graphics::Color(127, 127, 127, 127));
    EXPECT_EQ(game::BlendEffectColor(graphics::Color(255, 10, 0, 0), graphics::Color(0, 0, 0, 0), 0.999f),
              graphics::Color(0, 0, 0, 0));
    EXPECT_EQ(game::BlendEffectColor(graphics::Color(0, 0, 0, 0), graphics::Color(255, 255, 255, 255), 2.f),
              graphics::Color(255, 255, 255, 255));
}

TEST_F(WindowEffects, TheShadowFillsTheDesignAreaUnlessTheMatrixIsSingular)
{
    // The shadow colour comes from shadow_window_effect. Under a scale and translation it still
    // fills the whole 400 x 300 area. Once the matrix is multiplied by a zero scale, nothing is
    // filled.
    game::CWindowShadowEffect shadow;
    EXPECT_EQ(shadow.GetShadowColor(), graphics::Color(128, 0, 0, 0));
    renderer->PushMatrix();
    renderer->ApplyMatrix(misc::MatrixScale(0.5f, 0.5f) * misc::MatrixTranslation(30, 40));
    FilledRects();
    shadow.Draw(*window, renderer.get());
    const auto drawn = FilledRects();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(Near(drawn[0], misc::Rect<float>(0, 0, 400, 300)));
    renderer->ApplyMatrix(misc::MatrixScale(0, 0));
    shadow.Draw(*window, renderer.get());
    EXPECT_TRUE(FilledRects().empty()) << "a window scaled to nothing casts no shadow";
    renderer->PopMatrix();
}

TEST_F(WindowEffects, HideMovesTheAnimationOntoAProxyThatRemovesItself)
{
    parent->AddChildWindow(window);
    window->AddEffect(new game::CWindowShadowEffect);
    boost::intrusive_ptr<gui::CEffect> hide = game::GetWindowEffectRegistry().Create(u"hide_window_effect");
    // Adding the hide kills the lasting shadow. It moves the window's offset (100, 50) onto a new
    // proxy and zeroes the window's own offset.
    window->AddEffect(hide);
    EXPECT_EQ(Count<game::CWindowShadowEffect>(*window), 0u) << "closing kills the lasting shadow";
    game::CDrawWindowWidget* proxy = Proxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->GetWindow(), window.get());
    EXPECT_EQ(proxy->GetOffset(), Vector<float>(100, 50));
    EXPECT_EQ(window->GetOffset(), Vector<float>(0, 0));
    EXPECT_EQ(proxy->GetEffects().size(), 4u);
    parent->RemoveChildWindow();
    // At 200 the hide is halfway through its 400 ms: scale 0.75, offset (125, 62.5), and alpha 255
    // halfway to 0, cut to 127. The hide is over at 400, and the following Update removes the
    // proxy.
    At(200);
    parent->Update();
    ASSERT_EQ(Proxy(), proxy);
    EXPECT_EQ(proxy->GetRotation(), misc::MatrixScale(0.75f, 0.75f));
    EXPECT_EQ(proxy->GetOffset(), Vector<float>(125, 62.5f));
    EXPECT_EQ(proxy->GetColor(), graphics::Color(127, 255, 255, 255));
    At(400);
    parent->Update();
    parent->Update();
    EXPECT_EQ(Proxy(), nullptr);
}

// With go_up_time 600 the proxy climbs 400 px, from y 50 to -350 (-h - 250 with h = 100), passing
// halfway at 300 ms. It is still present at 599.
TEST_F(WindowEffects, GoUpSlidesTheProxyOffTheTopAndFreesTheClosedWindow)
{
    LoadConstants();
    parent->AddChildWindow(window);
    window->AddEffect(new game::CWindowShadowEffect);
    auto* goUp = new game::CGoUpEffect;
    window->AddEffect(goUp);
    EXPECT_EQ(Count<game::CWindowShadowEffect>(*window), 0u);
    game::CDrawWindowWidget* proxy = goUp->GetProxy();
    ASSERT_NE(proxy, nullptr);
    ASSERT_EQ(Proxy(), proxy);
    proxy->AddEffect(new CountedEffect);
    parent->RemoveChildWindow();
    // Only the proxy keeps the window now. Removing the proxy at the final Update frees the window
    // and CountedEffect.
    window.reset();
    ASSERT_EQ(CountedWindow::alive, 1) << "the proxy holds the window";
    At(300);
    parent->Update();
    EXPECT_EQ(proxy->GetOffset().x, 100);
    EXPECT_NEAR(proxy->GetOffset().y, 50.f - 400.f * 0.5f, 0.05f) << "half-way down the ease";
    At(599);
    parent->Update();
    EXPECT_EQ(Proxy(), proxy);
    At(600);
    parent->Update();
    EXPECT_EQ(proxy->GetOffset(), Vector<float>(100, -350)) << "(x0, -h - 250)";
    EXPECT_TRUE(proxy->HasFlags(CBaseWidget::FlagDead)) << "removed at the same moment";
    parent->Update();
    EXPECT_EQ(Proxy(), nullptr);
    EXPECT_EQ(CountedWindow::alive, 0) << "window, its effect and the proxy are freed";
    EXPECT_EQ(CountedEffect::alive, 0);
}

// The drop starts at y -350 and enables the window at drop_time 900. It must end no sooner than
// 2070, where sin(5 * pi * (t - 450) / 2520) is within 0.1 of zero. It leaves the window at (100,
// 50).
TEST_F(WindowEffects, DropSwingsIntoPlaceAndEndsNearAZeroCrossing)
{
    LoadConstants();
    boost::intrusive_ptr<gui::CEffect> drop = game::GetWindowEffectRegistry().Create(u"drop_window_effect");
    window->AddEffect(drop);
    EXPECT_EQ(window->GetOffset(), Vector<float>(100, 50));
    float enabledAt = -1, endedAt = -1;
    // The loop steps the clock by 10 ms up to 5000 and stops at the first frame the drop is dead.
    for (float t = 0; t <= 5000 && endedAt < 0; t += 10) {
        At(t);
        window->Update();
        if (t == 0) {
            EXPECT_EQ(window->GetOffset(), Vector<float>(100, -350)) << "starts above the screen";
        }
        if (enabledAt < 0 && !window->HasFlags(CBaseWidget::FlagDisabled))
            enabledAt = t;
        if (drop->IsDead())
            endedAt = t;
        EXPECT_TRUE(std::isfinite(window->GetOffset().y)) << t;
    }
    EXPECT_EQ(enabledAt, 900);
    ASSERT_GE(endedAt, 2070);
    const float u = (endedAt - 450) / 2520;
    EXPECT_LT(std::fabs(std::sin(u * 5 * 3.1415f)), 0.1f) << endedAt;
    EXPECT_EQ(window->GetOffset(), Vector<float>(100, 50));
}

TEST_F(WindowEffects, UnreadOrZeroDropTimesEndAtOnce)
{
    {
        // No "up_down_effects": the drop time stays unread.
        qz::testing::LogCapture log;
        // SetUp reset the parameters and no constants were loaded, so the drop ends inside
        // AddEffect and logs exactly one game line.
        boost::intrusive_ptr<gui::CEffect> drop(new game::CDropEffect);
        window->AddEffect(drop);
        EXPECT_TRUE(drop->IsDead());
        EXPECT_EQ(window->GetOffset(), Vector<float>(100, 50));
        EXPECT_FALSE(window->HasFlags(CBaseWidget::FlagDisabled));
        EXPECT_EQ(log.Count("[game]"), 1) << log.Text();
    }
    // A drop_time and sin_time of 0 end the drop at the first Update, with the window left at its
    // place.
    game::GetUpDownEffectParams() = {0, 0, 18, 5, 600};
    boost::intrusive_ptr<gui::CEffect> drop(new game::CDropEffect);
    window->AddEffect(drop);
    window->Update();
    EXPECT_TRUE(drop->IsDead());
    EXPECT_EQ(window->GetOffset(), Vector<float>(100, 50));
}

TEST_F(WindowEffects, AnUnreadGoUpTimeRemovesTheProxyAtOnce)
{
    qz::testing::LogCapture log;
    parent->AddChildWindow(window);
    // Without constants the go-up time is unread, so the first Update removes the proxy and one
    // game line is logged.
    window->AddEffect(new game::CGoUpEffect);
    parent->RemoveChildWindow();
    parent->Update();
    EXPECT_EQ(Proxy(), nullptr);
    EXPECT_EQ(log.Count("[game]"), 1) << log.Text();
}

TEST_F(WindowEffects, SimpleSceneEffectMovesTheCornerTowardsItsTarget)
{
    // The corner goes from scale 1 to scale 0 over 100 ms. The target (-1000, -1000) is replaced
    // by the widget's size, (200, 100).
    window->AddEffect(new game::CSimpleSceneEffect(100, {-1000, -1000}, {1, 1}, {0, 0}));
    EXPECT_EQ(window->GetOffset(), Vector<float>(100, 50)) << "updated once at once: scale 1";
    EXPECT_TRUE(window->HasFlags(CBaseWidget::FlagDisabled));
    At(100);
    window->Update();
    EXPECT_EQ(window->GetOffset(), Vector<float>(200, 100)) << "the widget's own size as the target point";
    EXPECT_EQ(window->GetRotation(), misc::MatrixScale(0, 0));
    EXPECT_FALSE(window->HasFlags(CBaseWidget::FlagDisabled));

    boost::intrusive_ptr<gui::CBaseWindow> other(new gui::CBaseWindow);
    other->SetOffset(10, 10);
    other->SetSize(20, 20);
    // `other` gets its effect at 100. The 200 ms run out by 300, with the corner on (50, 60).
    other->AddEffect(new game::CSimpleSceneEffect(200, {50, 60}, {1, 1}, {0, 0}));
    At(300);
    other->Update();
    EXPECT_EQ(other->GetOffset(), Vector<float>(50, 60)) << "scale 0 puts the corner on the target";
}

TEST_F(WindowEffects, ScriptEffectsStartAtOnceAndAMissingWidgetIsRefused)
{
    // A time of 0 ends the effect inside the call. The remove effect only marks the widget dead at
    // its first update.
    game::AddEffectToWidget(window.get(), 0, {-1000, -1000}, {1, 1}, {2, 2});
    EXPECT_EQ(window->GetRotation(), misc::MatrixScale(2, 2)) << "a time of 0 ends inside the call";
    EXPECT_FALSE(window->HasFlags(CBaseWidget::FlagDisabled));
    game::AddRemoveEffectToWidget(window.get(), 0);
    EXPECT_FALSE(window->HasFlags(CBaseWidget::FlagDead));
    window->Update();
    EXPECT_TRUE(window->HasFlags(CBaseWidget::FlagDead)) << "dead at the first effect update";

    qz::testing::LogCapture log;
    // A null widget is refused with one game line at level 3 for each call.
    game::AddEffectToWidget(nullptr, 0, {0, 0}, {1, 1}, {1, 1});
    game::AddRemoveEffectToWidget(nullptr, 0);
    EXPECT_EQ(log.Count("[game][3]"), 2) << log.Text();
}

TEST(WindowEffectRegistry, TheFirstRegistrationWinsAndNamesAreCaseSensitive)
{
    misc::CNamedCreatorMap& registry = game::GetWindowEffectRegistry();
    // The show creator is registered already, so another registration returns false and Create
    // still gives CWindowShowEffect. Contains matches names exactly: a capital or a trailing space
    // fails.
    EXPECT_FALSE(game::RegisterWindowShowEffect()) << "registered before the program started";
    EXPECT_FALSE(registry.Register(u"show_window_effect", [] { return boost::intrusive_ptr<gui::CEffect>(new CountedEffect); }));
    const boost::intrusive_ptr<gui::CEffect> show = registry.Create(u"show_window_effect");
    EXPECT_NE(dynamic_cast<game::CWindowShowEffect*>(show.get()), nullptr) << "the first creator is kept";
    for (const char16_t* name : {u"hide_window_effect", u"drop_window_effect", u"go_up_window_effect"})
        EXPECT_TRUE(registry.Contains(name));
    EXPECT_FALSE(registry.Contains(u"Show_Window_Effect"));
    EXPECT_FALSE(registry.Contains(u"show_window_effect "));
}

} // namespace
