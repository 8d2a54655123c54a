-- The quest, the level, the scene widget and the inventory as level scripts use them.

-- The level's script slots: two, indexed by the class constants; any other index reads empty and
-- sets nothing.
check_eq(qe.CLevel.ScriptLevel, 0)
check_eq(qe.CLevel.ScriptStart, 1)
check_eq(qe.CLevel.ScriptCount, 2)
local level = qe.CLevel()
level.SetId("L")
level.SetLuaScript("run()", qe.CLevel.ScriptLevel)
level.SetLuaScript("begin()", qe.CLevel.ScriptStart)
level.SetLuaScript("lost()", 2)
check_eq(tostring(level.GetLuaScript(qe.CLevel.ScriptCount)), "")
check_eq(tostring(level.GetLuaScript(-1)), "")
check_eq(tostring(level.GetLuaScript(0)), "run()")
check_eq(tostring(level.GetLuaScript(1)), "begin()")

-- Values are new holders at every push: two name one node when its handle is the same.
local function same_node(x, y) return qe.TreeNodeToInt(x) ~= 0 and qe.TreeNodeToInt(x) == qe.TreeNodeToInt(y) end

-- The main state never gets the mini-games.
check_eq(qzminigames, nil)

-- Counts, not iterators; 0 when new.
local quest = qe.CQuest()
check_eq(quest.EnumLevels(), 0)
check_eq(level.EnumScenes(), 0)
check_eq(qe.CLevel().GetShowChildSceneAreas(), true)

-- Levels in the quest: right after `after`, at the front when it is nil or not in the quest.
local function new_level(id)
  local l = qe.CLevelPtrT(qe.CLevel())
  l.SetId(id)
  return l
end
-- The order as the quest writes its levels.
local function level_ids(q)
  q.Save("order.xml")
  local f = io.open("order.xml", "r")
  local text = f and f:read("*a") or ""
  if f then f:close() end
  local ids = {}
  for id in string.gmatch(text, '<level id="(.-)"') do ids[#ids + 1] = id end
  return table.concat(ids, ",")
end
local a, b, c = new_level("a"), new_level("b"), new_level("c")
quest.InsertLevel(a, nil)
quest.InsertLevel(b, nil)
check_eq(level_ids(quest), "b,a")
quest.InsertLevel(c, a)
check_eq(level_ids(quest), "b,a,c")
check_eq(quest.EnumLevels(), 3)
check_eq(tostring(quest.GetLevelById("c").GetId()), "c")
-- The copy shares the levels.
local copy = qe.CQuest(quest)
check(same_node(copy.GetLevelById("b"), quest.GetLevelById("b")))
quest.RemoveLevel(c)
check_eq(level_ids(quest), "b,a")
check_eq(level_ids(copy), "b,a,c")
-- A level the quest does not hold, owned by its Lua value: removing it changes nothing and frees
-- nothing.
local loose = qe.CLevel()
loose.SetId("loose")
quest.RemoveLevel(loose)
check_eq(tostring(loose.GetId()), "loose")
check_eq(quest.EnumLevels(), 2)
-- A level is required: nil never reaches the list.
quest.InsertLevel(nil, a)
expect_error("Can't match")
check_eq(quest.EnumLevels(), 2)

-- Scenes of a level: the level becomes their parent.
local scene = qe.CScenePtrT(qe.CScene())
scene.SetId("room")
level.InsertScene(scene, nil)
check_eq(level.EnumScenes(), 1)
check(same_node(scene.GetParentLevel(), level))
check(same_node(level.GetSceneById("room"), scene.get()))
level.InsertScene(nil, nil)
expect_error("Can't match")
level.RemoveScene(scene)
check_eq(level.EnumScenes(), 0)

-- Clone: the copy belongs to its Lua value, unless a pointer takes it over.
local handle = qe.TreeNodeToInt(level.Clone())
collectgarbage("collect")
collectgarbage("collect")
check_eq(qe.IntToIntTreeNode(handle), nil)
local kept = qe.CLevelPtrT(level.Clone())
handle = qe.TreeNodeToInt(kept)
collectgarbage("collect")
collectgarbage("collect")
check(qe.IntToIntTreeNode(handle) ~= nil)
check_eq(tostring(kept.GetId()), "L")
check_eq(tostring(kept.GetLuaScript(qe.CLevel.ScriptStart)), "begin()")

-- The focused object is held by the level: dropping every script value keeps it readable.
local focus = qe.CImageObject()
focus.SetId("lamp")
level.UpdateFocusedObject(focus)
focus = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(tostring(level.GetFocusedObject().GetId()), "lamp")
level.UpdateFocusedObject(nil)
check_eq(level.GetFocusedObject(), nil)

-- Saving the quest: through a temporary file renamed over the old one; a folder that does not
-- exist is reported and leaves nothing.
quest.Save("saved_quest.xml")
local saved = io.open("saved_quest.xml", "r")
check(saved ~= nil)
if saved then
  local text = saved:read("*a")
  saved:close()
  check(string.find(text, 'id="a"', 1, true) ~= nil)
  check(string.find(text, 'id="b"', 1, true) ~= nil)
end
check_eq(io.open("saved_quest.xml.tmp", "r"), nil)
quest.Save("no_such_folder/quest.xml")
check_eq(io.open("no_such_folder/quest.xml", "r"), nil)

-- The inventory: the newest item first, counted from 0, nil past the end.
local box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
local function image(id)
  local o = qe.CBaseSceneObjectPtrT(qe.CImageObject())
  o.SetId(id)
  return o
end
local first, last, twice = image("first"), image("last"), image("twice")
box.InsertObject(first, nil)
box.InsertObject(last, nil)
check_eq(box.GetObject(box.EnumObjects()), nil)
check_eq(tostring(box.GetObject(0).Item.GetId()), "last")
-- Two inserts after the same object stay next to each other, and one removal takes both.
box.InsertObject(twice, first)
box.InsertObject(twice, first)
local function box_ids()
  local ids = {}
  for i = 0, box.EnumObjects() - 1 do ids[#ids + 1] = tostring(box.GetObject(i).Item.GetId()) end
  return table.concat(ids, ",")
end
check_eq(box_ids(), "last,first,twice,twice")
box.RemoveObject(tostring(twice.GetFullId()))
check_eq(box_ids(), "last,first")
check_eq(box.FindObjectInBox(tostring(first.GetFullId())), true)

-- An item's two members read as pointers and can be replaced.
local item = box.GetObject(1)
check_eq(__get_type(item.Item), "qe.CBaseSceneObjectPtrT")
check_eq(__get_type(item.InventState), "qe.CSceneObjectPtrT")
local other = qe.CSceneObjectPtrT(qe.CImageObject())
other.SetId("other")
item.InventState = other
check_eq(tostring(box.GetObject(1).InventState.GetId()), "other")

-- An item whose members were emptied stays in the box as an absent one.
item.Item = nil
item.InventState = nil
check_eq(box.EnumObjects(), 2)
check_eq(box.FindObjectInBox(tostring(first.GetFullId())), false)
box.SetItemNextState(tostring(first.GetFullId()))
box.SetItemStateById(tostring(first.GetFullId()), "x")
box.RemoveObject(tostring(first.GetFullId()))
check_eq(box.EnumObjects(), 2)

-- An item value points into the box: once the box frees it, its use is refused.
box.Clear()
check_eq(item.Item, nil)
expect_error("the object has been deleted by the program")

-- A constructed item holds both references itself.
local own = qe.BoxItem(qe.CImageObject(), nil)
check_eq(own.InventState.get(), nil)
collectgarbage("collect")
check(own.Item.get() ~= nil)

-- The box widget holds its box: dropping the script's values leaves it a live box.
local widget = qe.CObjectsBoxWidgetPtrT(qe.CObjectsBoxWidget())
local shown = qe.CObjectsBox()
shown.InsertObject(image("coin"), nil)
widget.SetObjectsBox(shown)
shown = nil
box = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(widget.GetSelectedObject(), nil)
check_eq(widget.GetOverObject(), nil)
widget.SetObjectsBox(nil)

-- A scene widget made empty has no scene.
local sw = qe.CSceneWidget()
check_eq(sw.GetScene(), nil)
check_eq(tostring(sw.GetSceneId()), "")
check(sw.GetCloseButton() == nil or __get_type(sw.GetCloseButton()) == "qz.gui.CButtonWidget")

-- Walking the inventory: the items in order, by either iterator, as values that point into the
-- box.
local bag = qe.CObjectsBoxPtrT(qe.CObjectsBox())
for _, id in ipairs({ "key", "lamp", "coin" }) do bag.InsertObject(image(id), nil) end
local function walk_ids(it)
  local ids = {}
  while not it.IsEnd() do
    ids[#ids + 1] = tostring(it.Get().Item.GetId())
    it.Next()
  end
  return table.concat(ids, ",")
end
check_eq(__get_type(bag.GetObjects()), "qe.CObjectsBox.ObjectsListIteratorT")
check_eq(walk_ids(bag.GetObjects()), "coin,lamp,key")
check_eq(__get_type(__const(bag.get()).GetObjects()), "qe.CObjectsBox.ConstObjectsListIteratorT")
check_eq(walk_ids(__const(bag.get()).GetObjects()), "coin,lamp,key")
local at_lamp = bag.GetObjects()
at_lamp.Next()
local lamp = at_lamp.Get()
lamp.InventState = nil
check_eq(bag.GetObject(1).InventState.get(), nil, "the value is the box's own item")
check(qe.CObjectsBox.ObjectsListIteratorT ~= nil and qe.CObjectsBox.ConstObjectsListIteratorT ~= nil)
expect_no_error()

-- A walk over the quest's levels, a level's scenes or the inventory ends once its list changes,
-- also when the list keeps its length (one out, another in): it never reads another element in
-- the place of the one it stood on.
local walked_quest = qe.CQuest()
local l1, l2 = new_level("l1"), new_level("l2")
walked_quest.InsertLevel(l1, nil)
walked_quest.InsertLevel(l2, nil)
local levels = walked_quest.GetLevels()
check_eq(tostring(levels.Get().GetId()), "l2")
walked_quest.RemoveLevel(l2)
walked_quest.InsertLevel(new_level("l3"), nil)
check_eq(walked_quest.EnumLevels(), 2)
check_eq(levels.Get(), nil)
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")

local walked_level = qe.CLevel()
local s1, s2 = qe.CScenePtrT(qe.CScene()), qe.CScenePtrT(qe.CScene())
walked_level.InsertScene(s1, nil)
walked_level.InsertScene(s2, nil)
local scenes = walked_level.GetScenes()
scenes.Next()
check(same_node(scenes.Get(), s1))
walked_level.RemoveScene(s1)
walked_level.InsertScene(qe.CScenePtrT(qe.CScene()), s2)
check_eq(walked_level.EnumScenes(), 2)
check_eq(scenes.Get(), nil)
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")

local items = bag.GetObjects()
items.Next()
check_eq(tostring(items.Get().Item.GetId()), "lamp")
bag.RemoveObject(tostring(bag.GetObject(1).Item.GetFullId()))
bag.InsertObject(image("rope"), nil)
check_eq(bag.EnumObjects(), 3)
check_eq(items.Get(), nil)
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")
check_eq(walk_ids(bag.GetObjects()), "rope,coin,key", "a new walk reads the list as it is")
expect_no_error()
