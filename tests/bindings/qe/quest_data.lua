-- The quest data as scripts reach it: one engine-owned instance whose levels are fresh trees that
-- the script holds through qe.CLevelPtrT. The working folder holds the fixture quest.xml and no
-- dump, so Load converts the XML.
local data = qe.g_QuestData.Instance()
check_eq(__get_type(data), "qe.CQuestData")
check_eq(data.CreateLevel("L1"), nil, "nothing is built before the quest data is loaded")

data.Load()
check_eq(data.CreateLevel("L3"), nil)
local level = qe.CLevelPtrT(data.CreateLevel("L1"))
check_eq(tostring(level.GetId()), "L1")
check_eq(tostring(level.GetLuaScript(qe.CLevel.ScriptLevel)), "start()")
check_eq(level.EnumScenes(), 2)
local cup = level.GetSceneById("first").FindObjectById("cup", false, false)
check_eq(tostring(cup.GetId()), "cup")
check_eq(tostring(cup.GetLuaScript(0)), "take()")

-- Every call builds a tree of its own; a new Load leaves the built levels as they were.
local other = qe.CLevelPtrT(data.CreateLevel("L1"))
check(other.GetSceneById("first") ~= level.GetSceneById("first"))
check_eq(qe.CLevelPtrT(data.CreateLevel("L2")).EnumScenes(), 0)
data.Load()
check_eq(level.EnumScenes(), 2)
check_eq(tostring(other.GetSceneById("second").GetId()), "second")

data.CreateLevel()
expect_error("Can't match method to call")
level = nil
other = nil
collectgarbage()
