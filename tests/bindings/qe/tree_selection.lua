-- The editor's tree and the scene objects its nodes show (user data: qe.TreeNodeToInt of the
-- object): qe.SincSelection keeps the whole subtree below a node in step, qe.SincGroupSelection
-- the groups among its direct children; nodes that show no scene object are passed over.
local N = qz.gui.CTreeWidget.CNode
local Selected = qe.CBaseSceneObject.FlagSelected
local icon = qz.graphics.CImage(nil)
local tree = qz.gui.CTreeWidget()

local group = qe.CSceneGroupPtrT(qe.CSceneGroup())
local inner = qe.CSceneGroupPtrT(qe.CSceneGroup())
local cup = qe.CBaseSceneObjectPtrT(qe.CImageObject())
local key = qe.CBaseSceneObjectPtrT(qe.CImageObject())
local lamp = qe.CBaseSceneObjectPtrT(qe.CImageObject())
local scene = qe.CScenePtrT(qe.CScene()) -- a quest tree node, but no scene object

local g = tree.AddNode(icon, "group", 0, qe.TreeNodeToInt(group))
g.RaiseFlag(N.FlagGroup)
local c = tree.AddNode(icon, "cup", g, 0, qe.TreeNodeToInt(cup))
local i = tree.AddNode(icon, "inner", g, 0, qe.TreeNodeToInt(inner))
i.RaiseFlag(N.FlagGroup)
local k = tree.AddNode(icon, "key", i, 0, qe.TreeNodeToInt(key))
local folder = tree.AddNode(icon, "folder", 0, 0)
folder.RaiseFlag(N.FlagGroup)
local l = tree.AddNode(icon, "lamp", folder, 0, qe.TreeNodeToInt(lamp))
local s = tree.AddNode(icon, "scene", 0, qe.TreeNodeToInt(scene))
local stale_object = qe.CImageObject()
local stale = tree.AddNode(icon, "stale", 0, qe.TreeNodeToInt(stale_object))
local stray = tree.AddNode(icon, "stray", 0, -5) -- handles are positive: no node's
local root = g.GetParent()
check(root ~= nil and root.GetParent() == nil, "the hidden root above the top nodes")
stale_object = nil
collectgarbage("collect")
collectgarbage("collect")
check_eq(qe.IntToIntTreeNode(stale.GetUserData()), nil, "a collected object's handle")

-- Tree to objects over the whole tree: flagged nodes select, the others deselect, at any depth
-- and below a node without an object.
for _, node in ipairs({ c, k, l, s, stale, stray }) do node.RaiseFlag(N.FlagSelected) end
group.RaiseFlag(Selected)
qe.SincSelection(root, false)
expect_no_error()
check_eq(cup.ReadFlag(Selected), true, "cup")
check_eq(key.ReadFlag(Selected), true, "key, two levels down")
check_eq(lamp.ReadFlag(Selected), true, "lamp, below a node without an object")
check_eq(group.ReadFlag(Selected), false, "group: its node is not flagged")
check_eq(inner.ReadFlag(Selected), false, "inner")

-- Objects to tree: the nodes take the objects' states; the scene's, the stale and the stray node
-- keep their flags.
cup.ClearFlag(Selected)
inner.RaiseFlag(Selected)
qe.SincSelection(root, true)
check_eq(c.ReadFlag(N.FlagSelected), false, "cup's node")
check_eq(i.ReadFlag(N.FlagSelected), true, "inner's node")
check_eq(k.ReadFlag(N.FlagSelected), true, "key's node")
check_eq(g.ReadFlag(N.FlagSelected), false, "group's node")
check_eq(s.ReadFlag(N.FlagSelected), true, "the scene's node is left alone")
check_eq(stale.ReadFlag(N.FlagSelected), true, "the stale node is left alone")
check_eq(stray.ReadFlag(N.FlagSelected), true, "the stray node is left alone")

-- Only below the node given: the folder's subtree.
lamp.ClearFlag(Selected)
key.ClearFlag(Selected)
qe.SincSelection(folder, true)
check_eq(l.ReadFlag(N.FlagSelected), false, "lamp's node follows")
check_eq(k.ReadFlag(N.FlagSelected), true, "key's node is outside the folder")

-- Groups among the direct children only, both ways; plain objects are left alone.
g.RaiseFlag(N.FlagSelected)
i.RaiseFlag(N.FlagSelected)
c.RaiseFlag(N.FlagSelected)
inner.ClearFlag(Selected)
qe.SincGroupSelection(root, false)
check_eq(group.ReadFlag(Selected), true, "a top group")
check_eq(inner.ReadFlag(Selected), false, "a group one level further down")
check_eq(cup.ReadFlag(Selected), false, "an object")
group.ClearFlag(Selected)
inner.RaiseFlag(Selected)
qe.SincGroupSelection(g, true)
check_eq(i.ReadFlag(N.FlagSelected), true, "inner's node, a direct child of the group")
check_eq(c.ReadFlag(N.FlagSelected), true, "cup's node is no group's")
check_eq(g.ReadFlag(N.FlagSelected), true, "the node given is not its own child")
expect_no_error()

-- Nil does nothing.
qe.SincSelection(nil, false)
qe.SincGroupSelection(nil, true)
expect_no_error()
