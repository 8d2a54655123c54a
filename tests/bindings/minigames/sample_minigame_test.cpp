// The sample's "find three stars" window as the GUI loads it, with the sample's own handlers in a
// level's state (named "qe_level", the one that has the mini-game interface): clicks on the three
// stars win the game and tell the window.
#include <gtest/gtest.h>

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "bindings/core/bind_qz.h"
#include "bindings/minigames/bind_minigames.h"
#include "core/settings.h"
#include "gui/widget_manager.h"
#include "gui/window.h"
#include "lua/lua.h"
#include "luabind/test_host.h"
#include "minigames/minigame_widget.h"
#include "support/log_capture.h"
#include "support/read_file.h"

TEST(SampleMiniGame, ThreeStarsFoundWinTheGame)
{
    const std::string sample = std::string(QZ_SOURCE_DIR) + "/sample/";
    kitfix::ReportingHost<qz::lua::CLua> host("qe_level", false);
    qz::lua::BindQZ(host);
    qzminigames::BindMiniGameToLua(host);
    ASSERT_EQ(host.Run(("dofile('" + sample + "scripts/minigame.lua')").c_str()), "");
    qz::core::CSettings settings;
    ASSERT_TRUE(settings.LoadXmlString(qz::testing::ReadAll(sample + "properties/gui.xml")));

    qz::gui::CWidgetManager::RegisterStandardWidgets(); // the stars' pictures
    qz::testing::LogCapture log;
    boost::intrusive_ptr<qz::gui::CWindow> window(new qz::gui::CWindow);
    window->Load(settings.GetChild("GUI").GetChildByAttribute("window", "id", "minigame"),
                 qz::core::CSettingsGroup::Empty());
    auto stars = boost::dynamic_pointer_cast<qzminigames::CMiniGameWidget>(
        window->GetWidget(qz::gui::WidgetId("stars"), false));
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->GetOnMouseDownScriptName(), "OnMouseDown") << "set by the on-load function";
    EXPECT_EQ(stars->GetPreferredSize(), qz::misc::Vector<float>(576, 476));

    // The stars' pictures are the widget's children; a star found leaves the picture.
    auto picture = [&](const char* id) { return stars->GetWidget(qz::gui::WidgetId(id), false); };
    ASSERT_TRUE(picture("star1") && picture("star2") && picture("star3"));
    EXPECT_FALSE(stars->OnMouseDown({10, 10}, 0, 0, false)) << "no star there";
    for (const qz::misc::Vector<int>& at : {qz::misc::Vector<int>(70, 90), qz::misc::Vector<int>(310, 270)})
        EXPECT_TRUE(stars->OnMouseDown(at, 0, 0, false));
    EXPECT_TRUE(picture("star1")->HasFlags(qz::gui::CBaseWidget::FlagHidden));
    EXPECT_TRUE(picture("star2")->HasFlags(qz::gui::CBaseWidget::FlagHidden));
    EXPECT_FALSE(picture("star3")->HasFlags(qz::gui::CBaseWidget::FlagHidden));
    EXPECT_EQ(stars->GetGameResult(), 0.f);
    EXPECT_TRUE(stars->OnMouseDown({470, 70}, 0, 0, false));
    EXPECT_EQ(stars->GetGameResult(), 1.f);
    EXPECT_TRUE(log.Contains("MiniGame: star 3 found")) << log.Text();
    EXPECT_TRUE(log.Contains("MiniGame: won")) << "the window heard \"end_game\"";
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}
