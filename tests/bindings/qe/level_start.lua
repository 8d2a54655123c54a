-- qe.StartLevel declares the quest engine and the mini-games in the level's state, defines the
-- init script, loads the quest script and hands "quest.StartLevel" its seven arguments in order.
local level_state = qz.lua.CLua("qe_level", false)
qz.lua.BindQZ(level_state)
local window = qz.gui.CWindow()
local level = qe.CLevel()
level.SetId("L1")
check_eq(qe.StartLevel(level_state, window, level, "L1", nil, "init_ran = true", "first", "second", true), 42)
check_eq(qe.OnClose(level_state), true)

-- A state without the quest script: the call fails (the host reports it) and answers false or 0.
local bare = qz.lua.CLua("", false)
check_eq(qe.OnClose(bare), false)
check_eq(qe.StartLevel(nil, window, level, "L1", nil, "", "", "", false), 0)
