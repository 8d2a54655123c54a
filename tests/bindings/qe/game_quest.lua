-- The game's quest list from a script: a fresh list reads properties/quest.xml at its first
-- GetLevelById and hands out levels it keeps.
lfs.mkdir("properties")
local file = io.open("properties/quest.xml", "w")
file:write('<?xml version="1.0"?><quest><level id="a"/><level id="b"><scene id="s"/></level></quest>')
file:close()

local quest = game.CGameQuest()
local b = quest.GetLevelById("b")
check_eq(__get_type(b), "qe.CLevel")
check_eq(tostring(b.GetId()), "b")
check(quest.GetLevelById("a") ~= nil)
check(quest.GetLevelById("zz") == nil)
check_eq(tostring(quest.GetLevelById("b").GetId()), "b", "the same slot on the second request")
-- A level keeps the script's list alive: it lives in the list's storage.
quest = nil
collectgarbage()
check_eq(tostring(b.GetId()), "b")
b = nil
collectgarbage()
os.remove("properties/quest.xml")
