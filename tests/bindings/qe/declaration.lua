-- The qe namespace on the main state: its tables, the overloads of its free functions, nested
-- iterator classes beside their classes, and pointers that keep what they point to.
for _, name in ipairs({ "misc", "g_QuestData", "g_LuaThreadManager", "g_EffectsList", "g_Cursor" }) do
  check_eq(type(qe[name]), "table", name)
end
check_eq(type(qe.misc.FindChildClipById), "function")

-- Both StringFormat overloads are reached.
check_eq(tostring(qe.StringFormat("a %s b", "x")), "a x b")
expect_no_error()
check_eq(tostring(qe.StringFormat("%d-%d", 1, 2)), "1-2")
expect_no_error()

-- A tree node survives its handle round trip.
local node = qe.CSceneGroupPtrT(qe.CSceneGroup())
check_eq(qe.TreeNodeToInt(qe.IntToIntTreeNode(qe.TreeNodeToInt(node))), qe.TreeNodeToInt(node))

-- A class and the namespace of its iterators share one table.
for _, path in ipairs({ { "CSceneGroup", "GroupChildIteratorT" }, { "CSceneGroup", "ConstGroupChildIteratorT" },
                        { "CArea", "PointIteratorT" }, { "CArea", "ConstPointIteratorT" },
                        { "CQuest", "LevelIteratorT" }, { "CQuest", "ConstLevelIteratorT" },
                        { "CLevel", "SceneIteratorT" }, { "CLevel", "ConstSceneIteratorT" },
                        { "CScene", "ObjectIteratorT" }, { "CScene", "ConstObjectIteratorT" },
                        { "CObjectsBox", "ObjectsListIteratorT" }, { "CObjectsBox", "ConstObjectsListIteratorT" } }) do
  check(qe[path[1]][path[2]] ~= nil, path[1] .. "." .. path[2])
end
check_eq(qe.CLevel.ScriptCount, 2)
check_eq(qe.CLevel().EnumScenes(), 0)

-- Thirteen pointer classes, no more.
local pointers = { "CSceneWidget", "CObjectsBoxWidget", "CBaseSceneObject", "CSceneGroup", "CSceneObject",
                   "CAreaPoint", "CLevel", "CScene", "CObjectsBox", "CBaseEffect", "CAlphaEffect", "CCursor",
                   "CAlphaImageWidget" }
for _, name in ipairs(pointers) do check(qe[name .. "PtrT"] ~= nil, name .. "PtrT") end
for _, name in ipairs({ "CQuest", "CObject", "CImageObject", "CClipObject", "CArea", "CTreeNode", "CShaderDraw" }) do
  check_eq(qe[name .. "PtrT"], nil, name .. "PtrT")
end

-- A pointer keeps its object after the raw value is collected.
local raw = qe.CImageObject()
raw.SetId("kept")
local ptr = qe.CBaseSceneObjectPtrT(raw)
raw = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(tostring(ptr.GetId()), "kept")

-- The selection sync without a tree node does nothing.
qe.SincSelection(nil, true)
qe.SincGroupSelection(nil, false)
expect_no_error()
