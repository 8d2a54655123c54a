/*
 * Effects run against a CTimeManager whose clock is the fixture's `now`. At() sets that time,
 * updates the manager, then updates the widget, which applies its effects. An effect that dies
 * during one widget update is removed only at the next one, and until then it is still drawn. Each
 * effect is built with its timing numbers and a group timer that measures its time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../graphics/device_test_helpers.h"
#include "core/time_manager.h"
#include "graphics/renderer.h"
#include "gui/color_change_effect.h"
#include "gui/flags_change_effect.h"
#include "gui/position_change_effect.h"
#include "gui/widget.h"
#include "gui_test_helpers.h"

namespace {

using namespace qz;
using gui::CBaseWidget;
using gui::CWidget;
using gui::WidgetPtr;

// A time manager on a clock the test moves by hand.
struct EffectTest : ::testing::Test {
    double now = 0.0;
    // The lambda lets At move the clock by hand instead of real time passing.
    core::CTimeManager time{[this] { return now; }};
    WidgetPtr widget{new CWidget("w", 1)};

    // ms counts from the manager's making, its time 0.
    void At(double ms)
    {
        now = ms;
        time.Update();
        widget->Update();
    }
};

TEST_F(EffectTest, PositionMovesAfterTheDelayAndEndsOnTheTarget)
{
    boost::intrusive_ptr<gui::CPositionChangeEffect> effect(
        new gui::CPositionChangeEffect({100.f, 0.f}, 1000.f, 500.f, time.GetRootGroup()));
    widget->AddEffect(effect);
    const struct {
        double t;
        float x;
        bool dead;
    } steps[] = {{250, 0.f, false}, {500, 0.f, false}, {1000, 50.f, false}, {1250, 75.f, false}, {1500, 100.f, true}};
    for (const auto& s : steps) {
        At(s.t);
        EXPECT_FLOAT_EQ(widget->GetOffset().x, s.x) << s.t;
        EXPECT_EQ(effect->IsDead(), s.dead) << s.t;
        EXPECT_EQ(widget->GetEffects().size(), 1u) << "a dead effect stays until the next update";
    }
    // Once the dead effect is gone, an offset set by hand is no longer overwritten.
    widget->SetOffset(7.f, 0.f);
    At(1600);
    EXPECT_TRUE(widget->GetEffects().empty());
    EXPECT_FLOAT_EQ(widget->GetOffset().x, 7.f);
}

TEST_F(EffectTest, ColourFadesChannelByChannelTruncated)
{
    widget->SetColor(graphics::Color(255, 10, 20, 30));
    // Halfway through, each channel gets start + half the change, cut down: 255 to 0 gives 127, 20
    // to 220 gives 120, and 30 to 31 gives 30.
    widget->AddEffect(new gui::CColorChangeEffect(graphics::Color(0, 10, 220, 31), 1000.f, 0.f, time.GetRootGroup()));
    At(500);
    EXPECT_EQ(widget->GetColor(), graphics::Color(127, 10, 120, 30));
    At(1000);
    EXPECT_EQ(widget->GetColor(), graphics::Color(0, 10, 220, 31));
}

TEST_F(EffectTest, FlagsEffectTellsTheWidget)
{
    std::vector<std::string> journal;
    boost::intrusive_ptr<qz::testing::ProbeWidget> probe(new qz::testing::ProbeWidget(&journal, "p"));
    widget->AddWidget(probe);
    // The only timing number is 200: nothing changes at 199, and the flag is set at 200.
    probe->AddEffect(new gui::CFlagsChangeEffect(CBaseWidget::FlagHidden, true, 200.f, time.GetRootGroup()));
    At(199);
    EXPECT_FALSE(probe->HasFlags(CBaseWidget::FlagHidden));
    At(200);
    EXPECT_TRUE(probe->HasFlags(CBaseWidget::FlagHidden));
    // The logged flags=0 shows that the notification runs before the new flags can be read through
    // GetFlags.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "p:hidden=1 flags=0"), journal.end());
    // With no delay, the flag is cleared at the very next update.
    probe->AddEffect(new gui::CFlagsChangeEffect(CBaseWidget::FlagHidden, false, 0.f, time.GetRootGroup()));
    At(201);
    EXPECT_FALSE(probe->HasFlags(CBaseWidget::FlagHidden));
}

TEST_F(EffectTest, PausedAndFasterGroupsDriveTheClock)
{
    core::CGroupTimer* group = time.AttachGroupTimer("effects");
    boost::intrusive_ptr<gui::CPositionChangeEffect> effect(
        new gui::CPositionChangeEffect({100.f, 0.f}, 1000.f, 0.f, group));
    At(100);
    // Paused from 100 to 600, the group's time stays at 100.
    widget->AddEffect(effect); // the delay counts from here: group time 100
    group->Pause(true);
    At(600);
    EXPECT_FLOAT_EQ(widget->GetOffset().x, 0.f);
    group->Pause(false);
    group->SetK(2.f);
    // With K = 2, 100 real ms become 200 group ms, and 200 / 1000 x 100 = 20.
    At(700); // the group runs 200 ms
    EXPECT_FLOAT_EQ(widget->GetOffset().x, 20.f);
}

// Records whether its hooks ran.
class HookEffect : public gui::CEffect {
public:
    // Dies on its first update, so the test can watch drawing around removal.
    void UpdateWidget(CBaseWidget&) override { m_Dead = true; }
    bool Draw(CBaseWidget& w, graphics::CRenderer* r) override
    {
        ++draws;
        return CEffect::Draw(w, r);
    }
    int draws = 0;
};

TEST_F(EffectTest, DeadEffectsAreStillDrawnUntilTheNextUpdate)
{
    ASSERT_NE(qz::testing::UseRecordingDevice(), nullptr);
    {
        graphics::CRenderer renderer;
        renderer.InitWindow(false, true, 100, 100);
        boost::intrusive_ptr<HookEffect> effect(new HookEffect);
        widget->AddEffect(effect);
        // The first update kills the effect, the draw still calls it once, and the second update
        // removes it before the second draw.
        widget->Update();
        EXPECT_TRUE(effect->IsDead());
        widget->Draw(&renderer);
        EXPECT_EQ(effect->draws, 1);
        widget->Update();
        widget->Draw(&renderer);
        EXPECT_EQ(effect->draws, 1);
        EXPECT_TRUE(widget->GetEffects().empty());
    }
    graphics::CDirect3D::Instance()->Release(false);
}

} // namespace
