-- Tree-node handles survive the round trip and die with their node.
local group = qe.CSceneGroup()
local handle = qe.TreeNodeToInt(group)
check(handle ~= 0)
check_eq(qe.TreeNodeToInt(qe.IntToIntTreeNode(handle)), handle)
check_eq(qe.TreeNodeToInt(nil), 0)
group = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(qe.IntToIntTreeNode(handle), nil)

-- Constants copied into derived classes; each class keeps its own ScriptCount.
check_eq(qe.CSceneGroup.ScriptCount, 4)
check_eq(qe.CLevel.ScriptCount, 2)
check_eq(qe.CBaseSceneObject.ObjectFlagHidden, 2)
check_eq(qe.CScene.FlagSceneInNewWindow, 2)

-- The thread manager without a timer group.
local threads = qe.g_LuaThreadManager.Instance()
local state = qz.lua.CLua("threads", false)
threads.SetLua(state)
threads.SetTimer(nil)
check_eq(threads.GetElapsedTime(), 0)
threads.Clear()

-- The inventory through its smart pointer, and the widget that shows it.
local box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
local key = qe.CBaseSceneObjectPtrT(qe.CImageObject())
key.SetId("key")
box.InsertObject(key, nil)
check_eq(box.EnumObjects(), 1)
check_eq(box.FindObjectInBox("key"), true)
local item = box.GetObject(0)
check_eq(tostring(item.Item.GetId()), "key")
check_eq(tostring(item.InventState.GetId()), "key")
check_eq(box.GetObject(1), nil)
local widget = qe.CObjectsBoxWidget()
widget.SetObjectsBox(box)
check_eq(widget.GetOverObject(), nil)
box.RemoveObject("key")
check_eq(box.EnumObjects(), 0)

-- The game cursor is one object of its own, apart from the GUI's.
local cursor = qe.g_Cursor.Instance()
check_eq(qe.TreeNodeToInt(nil), 0)
check(cursor ~= nil)
check_eq(cursor.GetShowHints(), true)
cursor.SetCursorObject(key)
check_eq(tostring(cursor.GetCursorObject().GetId()), "key")
cursor.ClearCursor(true)
check_eq(cursor.GetCursorObject(), nil)
local own = qe.CCursor()
check_eq(own.GetIsDrag(), false)
check_eq(own.GetHintOffset().X, 10)

-- An object handed to the box belongs to it: once the box lets go, the script's value reports its
-- use instead of reaching a freed object.
local loose = qe.CImageObject()
loose.SetId("loose")
box.InsertObject(loose, nil)
box.Clear()
check_eq(loose.GetId(), nil)
expect_error("the object has been deleted by the program")

-- Full ids come as text.
local named = qe.CBaseSceneObjectPtrT(qe.CImageObject())
named.SetId("vase")
check_eq(tostring(named.GetFullId()), "vase")
