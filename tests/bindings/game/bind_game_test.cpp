// The game's entry point declares `game.CApp` with its input states and the global that declares
// the game interface into another state; the level state gets the ambience player and the
// bordered clip, the main state the text measure.
#include <gtest/gtest.h>

#include "bindings/game/bind_game.h"
#include "lua/lua.h"
#include "luabind/test_host.h"

TEST(BindGameToLua, DeclaresTheApplicationStatesAndTheLevelHook)
{
    kitfix::ReportingHost<qz::lua::CLua> host("bindgame", false);
    game::BindGameToLua(host);
    EXPECT_EQ(host.Run("assert(game.CApp.StateNormal == 0 and game.CApp.StateRecord == 1 and "
                       "game.CApp.StatePlayback == 2) assert(type(__QEBindGame) == 'function')"),
              "");
    EXPECT_TRUE(host.reports.empty()) << host.reports.front();
}

TEST(BindGameToLua, MainAndLevelStatesShareTheCommonPart)
{
    kitfix::ReportingHost<qz::lua::CLua> main("bindgame_main", false);
    game::BindGameToLua(main);
    kitfix::ReportingHost<qz::lua::CLua> level("bindgame_level", false);
    game::QEBindGame(&level);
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
    EXPECT_EQ(main.Run("assert(type(game.misc.CalcTextDrawRect) == 'function') "
                       "assert(game.g_BackgroundSounds == nil and game.misc.RenderBorderedClip == nil) "
                       "assert(type(game.g_GameOptions.Instance) == 'function') "
                       "assert(type(game.g_RecordTable.Instance) == 'function') "
                       "assert(game.CRecordTable.RecordsIteratorT ~= nil and game.RecordInfo ~= nil) "
                       "assert(game.ScreenModeInfo ~= nil)"),
              "");
    EXPECT_EQ(level.Run("assert(type(game.g_BackgroundSounds.Instance) == 'function') "
                        "assert(type(game.misc.RenderBorderedClip) == 'function') "
                        "assert(game.CBackgroundSounds ~= nil and game.misc.CalcTextDrawRect == nil) "
                        "assert(game.g_GameOptions == nil and game.g_RecordTable == nil and game.RecordInfo == nil) "
                        "assert(game.g_ProfileManager.Instance() ~= nil)"),
              "");
    EXPECT_TRUE(main.reports.empty()) << main.reports.front();
    EXPECT_TRUE(level.reports.empty()) << level.reports.front();
}
