-- The game's quest list builds its levels in slots of its own; a new Load frees them, and a
-- script value of an old level then reports its use instead of reaching freed memory.
local list = game.CGameQuest()
list.Load()
local old = list.GetLevelById("L1")
check_eq(__get_type(old), "qe.CLevel")
check_eq(tostring(old.GetId()), "L1")
check_eq(old.EnumScenes(), 2)
check_eq(list.GetLevelById("L3"), nil)

list.Load()
check_eq(old.GetId(), nil)
expect_error("the object has been deleted by the program")
check_eq(tostring(list.GetLevelById("L1").GetId()), "L1")
list = nil
collectgarbage()
