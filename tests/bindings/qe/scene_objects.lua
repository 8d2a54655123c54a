-- Scene objects as the level scripts see them: types, script slots, groups and their states,
-- pointer ownership, and the position setters each class answers.
local V = qz.misc.FloatVector

-- GetType: a group is a group, everything else a single object.
local group = qe.CSceneGroupPtrT(qe.CSceneGroup())
check_eq(group.GetType(), qe.CBaseSceneObject.GroupType)
check_eq(group.GetType(), 2)
for _, object in ipairs({ qe.CImageObject(), qe.CClipObject(), qe.CArea() }) do
  check_eq(object.GetType(), 1)
end
check_eq(qe.CImageObject.ObjectFlagHidden, 2)
check_eq(qe.CArea.ScriptCount, 4)

-- Script slots: ScriptCount is the user data; slots outside 0..4 read empty and set nothing.
local image = qe.CImageObject()
image.SetUserData("data")
check_eq(tostring(image.GetLuaScript(qe.CBaseSceneObject.ScriptCount)), "data")
image.SetLuaScript("click()", qe.CBaseSceneObject.ScriptMouseClick)
check_eq(tostring(image.GetLuaScript(0)), "click()")
for _, slot in ipairs({ -1, 5, 100 }) do
  image.SetLuaScript("bad()", slot)
  check_eq(tostring(image.GetLuaScript(slot)), "", "slot " .. slot)
end
check_eq(tostring(image.GetUserData()), "data")
check_eq(tostring(image.GetLuaScript(0)), "click()")

-- An empty group: no children, and its iterator stands at the end at once.
check_eq(group.EnumChilds(), 0)
check_eq(group.GetChilds().IsEnd(), true)

-- Two states walked in order; the iterator hands out pointers.
local first, second = qe.CImageObject(), qe.CImageObject()
first.SetId("first")
second.SetId("second")
group.InsertChild(first, nil)
group.InsertChild(second, first)
check_eq(group.EnumChilds(), 2)
local ids = {}
local it = group.GetChilds()
while not it.IsEnd() do
  ids[#ids + 1] = tostring(it.Get().get().GetId())
  it.Next()
end
check_eq(table.concat(ids, ","), "first,second")
check_eq(qe.TreeNodeToInt(group.GetStateById("second")), qe.TreeNodeToInt(second))
group.RemoveChild(second)
check_eq(group.EnumChilds(), 1)

-- Nil is refused, and a group never goes inside itself or one of its own states.
group.InsertChild(nil, nil)
expect_error("Can't match method to call")
group.InsertChild(group, nil)
expect_no_error()
local outer = qe.CSceneGroupPtrT(qe.CSceneGroup())
outer.InsertChild(group, nil)
group.InsertChild(outer, nil)
check_eq(group.EnumChilds(), 1)
check_eq(outer.EnumChilds(), 1)

-- A group wrapped in a pointer outlives its first value.
local raw = qe.CSceneGroup()
raw.SetId("kept")
local kept = qe.CSceneGroupPtrT(raw)
raw = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(tostring(kept.GetId()), "kept")
check_eq(kept.GetType(), 2)

-- Sounds are not kept by plain scene objects.
for _, object in ipairs({ qe.CImageObject(), qe.CClipObject(), qe.CArea() }) do
  object.SetSound("bell")
  check_eq(tostring(object.GetSound()), "")
end

-- SetPos: groups and areas stay where they are, images and clips move; both setters of an
-- image reach the same position.
local area = qe.CArea()
area.SetPos(V(5, 6))
check_eq(area.GetPos().X, 0)
local empty = qe.CSceneGroup()
empty.SetPos(V(5, 6))
check_eq(empty.GetPos().X, 0)
for _, object in ipairs({ qe.CImageObject(), qe.CClipObject() }) do
  object.SetPos(V(5, 6))
  check_eq(object.GetPos().X, 5)
  check_eq(object.GetPos().Y, 6)
end

-- Clone gives the script a copy of its own; the original is untouched.
image.SetId("original")
local copy = image.Clone()
check_eq(tostring(copy.GetId()), "original")
copy.SetId("copy")
check_eq(tostring(image.GetId()), "original")

-- Load with no settings group changes nothing.
image.Load(nil, false)
check_eq(tostring(image.GetId()), "original")
