-- Scenes and areas: their lists and iterators, lookups by id, insert positions, the nearest
-- corner of a contour, and who owns a copy.
local V = qz.misc.FloatVector

local function ids(iterator)
  local out = {}
  while not iterator.IsEnd() do
    out[#out + 1] = tostring(iterator.Get().get().GetId())
    iterator.Next()
  end
  return table.concat(out, ",")
end

local function image(id)
  local object = qe.CImageObject()
  object.SetId(id)
  return qe.CBaseSceneObjectPtrT(object)
end

-- A new scene is empty everywhere.
local scene = qe.CScenePtrT(qe.CScene())
check_eq(scene.EnumObjects(), 0)
check_eq(scene.EnumChilds(), 0)
check_eq(scene.EnumAreas(), 0)
check_eq(scene.GetObjects().IsEnd(), true)
check_eq(scene.GetChilds().IsEnd(), true)
check_eq(scene.GetAreas().IsEnd(), true)

-- A group of two states is one object; the flattened list shows its states once rebuilt.
local group = qe.CSceneGroup()
group.SetId("group")
group.InsertChild(image("open"), nil)
group.InsertChild(image("closed"), nil)
scene.InsertObject(group, nil)
check_eq(scene.EnumObjects(), 1)
check_eq(scene.EnumChilds(), 0)
scene.UpdateTotalChildList()
check_eq(scene.EnumChilds(), 2)
check_eq(ids(scene.GetChilds()), "closed,open")

-- Insert positions: nil puts first, an element puts right after it.
local a, b, c = image("a"), image("b"), image("c")
scene.InsertObject(a, nil)
scene.InsertObject(b, a)
scene.InsertObject(c, nil)
check_eq(ids(scene.GetObjects()), "c,a,b,group")
local area1, area2 = qe.CBaseSceneObjectPtrT(qe.CArea()), qe.CBaseSceneObjectPtrT(qe.CArea())
area1.SetId("area1")
area2.SetId("area2")
scene.InsertArea(area1, nil)
scene.InsertArea(area2, area1)
check_eq(ids(scene.GetAreas()), "area1,area2")
scene.InsertObject(nil, nil)
expect_error("Can't match method to call")
scene.InsertArea(nil, nil)
expect_error("Can't match method to call")

-- FindObjectById: a group's state only when asked to look inside groups, a removed object only
-- when asked to include removed ones.
b.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagRemoved)
local cases = {
  { "open", false, false, false }, { "open", true, false, true },
  { "b", false, false, false }, { "b", false, true, true },
  { "a", false, false, true }, { "group", false, false, true }, { "nothing", true, true, false },
}
for _, case in ipairs(cases) do
  local found = scene.FindObjectById(case[1], case[2], case[3])
  check_eq(found ~= nil, case[4], case[1] .. " " .. tostring(case[2]) .. " " .. tostring(case[3]))
end

-- A removed object keeps naming its scene while that scene lives, and nothing once it is gone.
local loose = qe.CImageObject()
loose.SetId("loose")
local held = qe.CBaseSceneObjectPtrT(loose)
local room = qe.CScene()
room.SetId("room")
room.InsertObject(held, nil)
room.RemoveObject(held)
check_eq(tostring(held.GetFullId()), "room/loose")
room = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(held.GetParentScene(), nil)
check_eq(tostring(held.GetFullId()), "loose")

-- Corners: nil first, an element after it; nil is refused.
local area = qe.CArea()
local p1 = qe.CAreaPointPtrT(qe.CAreaPoint(V(0, 0)))
local p2 = qe.CAreaPointPtrT(qe.CAreaPoint(V(100, 0)))
local p3 = qe.CAreaPointPtrT(qe.CAreaPoint(V(100, 100)))
local p4 = qe.CAreaPointPtrT(qe.CAreaPoint(V(0, 100)))
area.InsertPoint(p1, nil)
area.InsertPoint(p3, p1)
area.InsertPoint(p2, p1)
area.InsertPoint(p4, p3)
check_eq(area.EnumPoints(), 4)
local xs = {}
local points = area.GetPoints()
while not points.IsEnd() do
  local pos = points.Get().get().GetPos()
  xs[#xs + 1] = pos.X .. ":" .. pos.Y
  points.Next()
end
check_eq(table.concat(xs, ","), "0:0,100:0,100:100,0:100")
area.InsertPoint(nil, nil)
expect_error("Can't match method to call")

-- GetNearestPoint: far gives false and nil; near a corner false and the corner; near an edge
-- away from its corners true and the corner it starts at, the closing edge included.
local nearest = {
  { V(50, 50), false, nil }, { V(3, 2), false, p1 }, { V(97, 104), false, p3 },
  { V(50, 4), true, p1 }, { V(104, 50), true, p2 }, { V(50, 96), true, p3 }, { V(-4, 50), true, p4 },
}
for i, case in ipairs(nearest) do
  local pair = area.GetNearestPoint(case[1])
  check_eq(pair.first, case[2], "case " .. i)
  if case[3] then
    check(pair.second ~= nil, "case " .. i .. " has a corner")
    if pair.second then
      check_eq(pair.second.GetPos().X, case[3].GetPos().X, "case " .. i)
      check_eq(pair.second.GetPos().Y, case[3].GetPos().Y, "case " .. i)
    end
  else
    check_eq(pair.second, nil, "case " .. i)
  end
end
local out = V(0, 0)
check_eq(area.GetNearestPointOnBorder(V(50, 3), out), true)
check(out.X ~= 0 and area.IsContains(out), "the out-argument holds a point of the area")

-- The pairs as plain values.
local pair = qe.BoolStringPair()
check_eq(pair.first, false)
check_eq(tostring(pair.second), "")
pair.first = true
check_eq(pair.first, true)
check_eq(qe.BoolAreaPointPair().second, nil)

-- A scene's copy is not the script's: it survives its value. An object's copy is.
local original = qe.CScene()
original.SetId("original")
local copy = original.Clone()
local handle = qe.TreeNodeToInt(copy)
copy = nil
collectgarbage("collect")
collectgarbage("collect")
check(qe.IntToIntTreeNode(handle) ~= nil, "the scene's copy lives on")
-- A pointer takes it over and frees it.
check_eq(tostring(qe.CScenePtrT(__cast(qe.IntToIntTreeNode(handle), "qe.CScene")).GetId()), "original")
collectgarbage("collect")
collectgarbage("collect")
check_eq(qe.IntToIntTreeNode(handle), nil, "the pointer freed the copy")
local objectCopy = qe.CImageObject().Clone()
local objectHandle = qe.TreeNodeToInt(objectCopy)
objectCopy = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(qe.IntToIntTreeNode(objectHandle), nil, "the object's copy went with its value")

-- A walk keeps its place in the scene's list; a change of the list ends what it may read, also
-- when the list keeps its length (one object out, another in).
local walked = qe.CScenePtrT(qe.CScene())
for _, id in ipairs({ "w1", "w2", "w3" }) do
  local o = qe.CImageObject()
  o.SetId(id)
  walked.InsertObject(o, nil)
end
local walk = walked.GetObjects()
walk.Next()
check_eq(tostring(walk.Get().GetId()), "w2")
local second = walk.Get()
walked.RemoveObject(second)
walked.InsertObject(qe.CImageObject(), nil)
check_eq(walked.EnumObjects(), 3)
check_eq(walk.Get(), nil)
expect_exact_error("Get: the iterator is at its end or its container has changed.\n")
local fresh = walked.GetObjects()
fresh.Next()
check_eq(tostring(fresh.Get().GetId()), "w3")
expect_no_error()
