-- qe.StartLevel declares the quest engine and the mini-games in the level's state, defines the
-- init script, loads the quest script and hands "quest.StartLevel" its seven arguments in order.
local level_state = qz.lua.CLua("qe_level", false)
qz.lua.BindQZ(level_state)
local window = qz.gui.CWindow()
local level = qe.CLevel()
level.SetId("L1")
check_eq(qe.StartLevel(level_state, window, level, "L1", nil, "init_ran = true", "first", "second", true), 42)
check_eq(qe.OnClose(level_state), true)

-- Started again on the same state: the declarations it holds stay as they are and the quest
-- script runs again.
local scene_before = qe.CScene()
check_eq(qe.StartLevel(level_state, window, level, "L1", nil, "init_ran = true", "first", "second", true), 42)
check_eq(qe.OnClose(level_state), true)

-- Started on the main state itself (this state, in the middle of a call from it): its qe stays,
-- it gains the mini-games, the init script and the quest script, and answers like a level state.
local main = qz.lua.CLua.GetLua("qe_cases")
check_eq(type(qzminigames), "nil")
check_eq(init_ran, nil)
check_eq(qe.StartLevel(main, window, level, "L1", nil, "init_ran = true", "first", "second", true), 42)
expect_no_error()
check_eq(init_ran, true, "the init script ran here")
check_eq(type(qzminigames.CMiniGameWidget), "table")
check_eq(qe.OnClose(main), true)
-- Both states keep working: values made before, new values, the level state's quest script.
scene_before.SetId("before")
check_eq(tostring(scene_before.GetId()), "before")
check_eq(qe.CScene().EnumObjects(), 0)
check_eq(qe.StartLevel(level_state, window, level, "L1", nil, "init_ran = true", "first", "second", true), 42)
check_eq(qe.OnClose(level_state), true)
expect_no_error()

-- A state without the quest script: the call fails (the host reports it) and answers false or 0.
local bare = qz.lua.CLua("", false)
check_eq(qe.OnClose(bare), false)
check_eq(qe.StartLevel(nil, window, level, "L1", nil, "", "", "", false), 0)
