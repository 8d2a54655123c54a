// A replay and a window dropping in on one clock: the frames of a slow machine take long, and a
// click replayed after the drop's end still finds the window dropped and taking input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "core/time_manager.h"
#include "game/app.h"
#include "gui/base_window.h"
#include "gui/effect.h"
#include "gui/window_effect_registry.h"
#include "replay/event_record.h"
#include "replay/playback.h"
#include "support/app_fixture.h"

namespace {

using namespace qz;

double g_Now = 0;
// Before anything asks for the program's time manager.
const bool g_ClockSet = (core::CTimeManager::SetInstanceClock([] { return g_Now; }), true);

// The sample's drop: disabled for 30 ms, settled after 60.
const char* const kConstants = R"(<?xml version="1.0" encoding="utf-8"?>
<Constants><up_down_effects drop_time="30" sin_time="60" sin_height="6" sin_koef="5" go_up_time="300"/></Constants>
)";

// A main window that drops in as it opens and counts the presses it is given.
class DroppingWindow : public gui::CBaseWindow {
public:
    void OnOpen() override { AddEffect(game::GetWindowEffectRegistry().Create(u"drop_window_effect")); }
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override
    {
        if (!pass)
            ++presses;
        return CBaseWindow::OnMouseDown(pos, button, modifiers, pass);
    }
    int presses = 0;
};

class ReplayClock : public qz::testing::AppFixture {
protected:
    void TearDown() override
    {
        replay::CPlayback::Instance().Stop();
        AppFixture::TearDown();
    }
};

TEST_F(ReplayClock, AClickReplayedAfterTheDropReachesTheWindowHoweverLongTheFramesTake)
{
    ASSERT_TRUE(g_ClockSet);
    std::filesystem::create_directories(root / "game" / "properties");
    std::ofstream(root / "game" / "properties" / "constants.xml") << kConstants;
    game::CApp app;
    ASSERT_TRUE(app.Init());
    // A click 400 ms after playback starts, the window opening at once: the drop is long over.
    const std::vector<replay::EventRecord> events = {
        replay::MakePointerRecord(replay::EventMouseMove, 0, 0, 50, 50, 400),
        replay::MakePointerRecord(replay::EventMouseDown, 0, 0, 50, 50, 450),
        replay::MakePointerRecord(replay::EventMouseUp, 0, 0, 50, 50, 500),
    };
    const std::vector<uint8_t> bytes = replay::SerializeEvents(events);
    // A frame of a live session, and frames of a machine so loaded that each takes seconds.
    for (double frame : {16.0, 1000.0, 5000.0}) {
        SCOPED_TRACE(frame);
        const boost::intrusive_ptr<DroppingWindow> window(new DroppingWindow);
        window->SetSize(400, 300);
        replay::CPlayback& playback = replay::CPlayback::Instance();
        ASSERT_TRUE(playback.LoadEventsFromMemory(bytes.data(), bytes.size(), "click"));
        playback.Start();
        app.SetMainWindow(window);
        for (int i = 0; i < 100 && playback.IsPlaying(); ++i) {
            g_Now += frame;
            app.Update();
        }
        EXPECT_FALSE(playback.IsPlaying()) << "every event replayed";
        EXPECT_EQ(window->presses, 1);
        EXPECT_FALSE(window->HasFlags(gui::CBaseWidget::FlagDisabled));
    }
    // Without a replay the clock takes a long frame whole.
    const int before = core::CTimeManager::Instance().GetTime();
    g_Now += 5000;
    app.Update();
    EXPECT_EQ(core::CTimeManager::Instance().GetTime(), before + 5000);
}

} // namespace
