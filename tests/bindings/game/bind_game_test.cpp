// The game's entry point declares `game.CApp` with its input states and the global that declares
// the game interface into another state; the level state gets the ambience player and the
// bordered clip, the main state the text measure.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "bindings/core/bind_qz.h"
#include "bindings/game/bind_game.h"
#include "graphics/font.h"
#include "gui/base_window.h"
#include "gui/effect.h"
#include "game/profile_manager.h"
#include "support/work_folder.h"
#include "lua/lua.h"
#include "misc/float_matrix.h"
#include "luabind/test_host.h"

// Checks the three input states' numbers and that declaring the game also leaves a global function
// for declaring it into another state.
TEST(BindGameToLua, DeclaresTheApplicationStatesAndTheLevelHook)
{
    kitfix::ReportingHost<qz::lua::CLua> host("bindgame", false);
    game::BindGameToLua(host);
    EXPECT_EQ(host.Run("assert(game.CApp.StateNormal == 0 and game.CApp.StateRecord == 1 and "
                       "game.CApp.StatePlayback == 2) assert(type(__QEBindGame) == 'function')"),
              "");
    // The message only reads front() when the expectation fails, so an empty list is never
    // dereferenced.
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

TEST(BindGameToLua, MainAndLevelStatesShareTheCommonPart)
{
    kitfix::ReportingHost<qz::lua::CLua> main("bindgame_main", false);
    game::BindGameToLua(main);
    kitfix::ReportingHost<qz::lua::CLua> level("bindgame_level", false);
    game::__QEBindGame(level);
    // Members both states must have; the names are checked exactly as the declarations spell them.
    const char* common = "assert(type(game.g_TrackManager.Instance) == 'function') "
                         "assert(type(game.misc.ReplaceTextInClipW) == 'function') "
                         "assert(type(game.IsValidProfileName) == 'function') "
                         "assert(type(game.GetNextClipPhraseTime) == 'function') "
                         "assert(game.CTrackManager ~= nil and game.CApp ~= nil) "
                         "assert(type(game.g_ProfileManager.Instance) == 'function') "
                         "assert(game.CProfile.LevelStateTypeFinished == 2 and game.CProfileAchievementsStats ~= nil) "
                         "assert(game.CGameOptions.DificultyLevelNoirmal == 0 and game.CGameOptions.DificultyLevelHard == 1)";
    EXPECT_EQ(main.Run(common), "");
    EXPECT_EQ(level.Run(common), "");
    // Only the main state has the text measure, the options, the record table and screen modes,
    // and lacks the ambience player and the bordered clip.
    EXPECT_EQ(main.Run("assert(type(game.misc.CalcTextDrawRect) == 'function') "
                       "assert(game.g_BackgroundSounds == nil and game.misc.RenderBorderedClip == nil) "
                       "assert(type(game.g_GameOptions.Instance) == 'function') "
                       "assert(type(game.g_RecordTable.Instance) == 'function') "
                       "assert(game.CRecordTable.RecordsIteratorT ~= nil and game.RecordInfo ~= nil) "
                       "assert(game.ScreenModeInfo ~= nil)"),
              "");
    // The level state is the converse, and its profile manager already answers with an instance.
    EXPECT_EQ(level.Run("assert(type(game.g_BackgroundSounds.Instance) == 'function') "
                        "assert(type(game.misc.RenderBorderedClip) == 'function') "
                        "assert(game.CBackgroundSounds ~= nil and game.misc.CalcTextDrawRect == nil) "
                        "assert(game.g_GameOptions == nil and game.g_RecordTable == nil and game.RecordInfo == nil) "
                        "assert(game.g_ProfileManager.Instance() ~= nil)"),
              "");
    EXPECT_TRUE(main.reports.empty()) << main.reports.front();
    EXPECT_TRUE(level.reports.empty()) << level.reports.front();
}

// The widget-effect helpers of a level state, on a window the test holds: the scale effect with
// no time is over inside the call, the removal with no delay marks the window dead at its first
// effect update, and the window's list holds the effects' only references.
TEST(QEBindGame, EffectHelpersActOnTheWidget)
{
    kitfix::ReportingHost<qz::lua::CLua> level("bindgame_effects", false);
    // BindQZ gives the level state qz.misc.FloatVector, which the effect call needs for its
    // arguments.
    qz::lua::BindQZ(level);
    game::__QEBindGame(level);
    boost::intrusive_ptr<qz::gui::CBaseWindow> window(new qz::gui::CBaseWindow);
    window->SetOffset(10, 20);
    window->SetSize(100, 50);
    ASSERT_TRUE(level.SetGlobal("w", window.get()));
    EXPECT_EQ(level.Run("game.AddEffectToWidget(w, 0, qz.misc.FloatVector(-1000, -1000), "
                        "qz.misc.FloatVector(0.5, 0.5), qz.misc.FloatVector(2, 3))"),
              "");
    // The window's rotation already holds the end scale (2, 3) after the call, with no update run.
    EXPECT_EQ(window->GetRotation(), qz::misc::MatrixScale(2, 3)) << "the end scale";
    EXPECT_FALSE(window->HasFlags(qz::gui::CBaseWidget::FlagDisabled)) << "enabled again";
    // One update is enough to remove the effect that has finished.
    window->Update();
    EXPECT_TRUE(window->GetEffects().empty()) << "the finished effect is dropped";

    EXPECT_EQ(level.Run("game.AddRemoveEffectToWidget(w, 0)"), "");
    ASSERT_EQ(window->GetEffects().size(), 1u);
    EXPECT_EQ(window->GetEffects().front()->GetRefCount(), 1u) << "the widget's list holds the only reference";
    EXPECT_FALSE(window->HasFlags(qz::gui::CBaseWidget::FlagDead));
    window->Update();
    EXPECT_TRUE(window->HasFlags(qz::gui::CBaseWidget::FlagDead));
    EXPECT_TRUE(level.reports.empty()) << level.reports.front();
    // Drops the script's hold on the window while it is alive; window is declared after level, so
    // it is destroyed first.
    level.Run("w = nil collectgarbage()");
}

// The text measure of the main state refuses a missing text (a font and a rectangle given).
TEST(BindGameToLua, TextMeasureNeedsAText)
{
    kitfix::ReportingHost<qz::lua::CLua> host("bindgame_measure", false);
    qz::lua::BindQZ(host);
    game::BindGameToLua(host);
    // A default font, not loaded from anything, is enough to match the overload.
    qz::graphics::CFont font;
    ASSERT_TRUE(host.SetGlobal("font", &font));
    // The call with nil text matches no overload, and both calls leave the rectangle's height at
    // 40.
    EXPECT_EQ(host.Run("rect = qz.misc.FloatRect(1, 2, 30, 40) "
                       "game.misc.CalcTextDrawRect(nil, font, nil, rect, 0, 0) "
                       "assert(rect.Height == 40) "
                       "game.misc.CalcTextDrawRect(nil, font, 'text', rect, 0, 0) "
                       "assert(rect.Height == 40)"),
              "");
    // Only the nil-text call gives a report.
    ASSERT_EQ(host.reports.size(), 1u) << host.reports.back();
    EXPECT_NE(host.reports.front().find("Can't match function to call game.misc.CalcTextDrawRect"), std::string::npos)
        << host.reports.front();
}

// Profiles that scripts hold, however they got them, are refused once the manager reloads its
// list: the reload makes new objects.
TEST(BindGameToLua, ProfilesHeldByScriptsEndWithAReload)
{
    qz::testing::WorkFolder folder("qz_bindgame_reload_", "saves");
    game::CProfileManager& profiles = game::g_ProfileManager::Instance();
    // Points the singleton manager at the temporary folder and empties it, so the new profile is
    // at index 0.
    profiles.SetSavesFolder((folder / "saves").u16string());
    profiles.Clear();
    kitfix::ReportingHost<qz::lua::CLua> host("bindgame_reload", false);
    qz::lua::BindQZ(host);
    game::BindGameToLua(host);
    // Takes the same profile four ways (created, listed, current and its stats), each held by a
    // global.
    ASSERT_EQ(host.Run("local m = game.g_ProfileManager.Instance() "
                       "created = m.CreateProfile('Dora', true) "
                       "listed = m.GetProfile(0) "
                       "current = m.GetCurrentProfile() "
                       "stats = current.GetAchievementsStats() "
                       "m.Save()"),
              "");
    // Reloading makes new profile objects, so every reference the script took before is stale.
    profiles.Load();
    ASSERT_EQ(profiles.EnumProfiles(), 1u);
    EXPECT_EQ(host.Run("created.GetName() listed.GetName() current.GetName() local _ = stats.GameTime "
                       "assert(tostring(game.g_ProfileManager.Instance().GetProfile(0).GetName()) == 'Dora')"),
              "");
    // One report for each of the four stale references, while the fresh lookup of index 0 still
    // finds 'Dora'.
    ASSERT_EQ(host.reports.size(), 4u);
    for (const std::string& r : host.reports) EXPECT_NE(r.find("has been deleted by the program"), std::string::npos) << r;
    // Empties the shared manager so later tests do not see this profile.
    profiles.Clear();
}
