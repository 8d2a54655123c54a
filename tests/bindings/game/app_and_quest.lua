-- The application's input states and the quest list as scripts see them. The cases run in a
-- folder without a quest file, so the list has no levels.
check_eq(game.CApp.StateNormal, 0)
check_eq(game.CApp.StateRecord, 1)
check_eq(game.CApp.StatePlayback, 2)

local quest = game.CGameQuest()
check_eq(__get_type(quest), "game.CGameQuest")
check(quest.GetLevelById("level1") == nil)
quest.Load()
check(quest.GetLevelById("level1") == nil)
check(quest.GetLevelById("") == nil)
quest.GetLevelById()
expect_error("Can't match method to call")
quest = nil
collectgarbage()
