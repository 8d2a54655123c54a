-- Settings groups, shared pointers to them and trees. game.xml here is
-- <settings ...><menu id="main" x="1"><item id="a"/><item id="b"/></menu><tail/></settings>.
local core = qz.core
local root = core.g_Application.GetSettings()
check_eq(__get_typeex(root), "qz.core.CSettings", "the application's root can be changed")
local top = root.GetChild("settings", false)
check_eq(__get_typeex(top), "qz.core.CSettingsGroup const", "found groups are const")
local menu = top.GetChild("menu", false)
check_eq(menu.GetId().c_str(), "menu")
check_eq(menu.GetValue("id").c_str(), "main")
check_eq(__get_typeex(menu.GetValue("id")), "std.string const owned")
check_eq(menu.GetValue("nothing").c_str(), "")
check_eq(menu.IsValue("x"), true)
check_eq(menu.IsValue("y"), false)
check_eq(menu.EnumAttributes(), 2)
check_eq(menu.GetAttribute(0).c_str(), "id")
check_eq(menu.GetAttribute(2).c_str(), "")
check_eq(menu.GetAttribute(4294967295).c_str(), "")
check_eq(top.EnumChildren(""), 2)
check_eq(menu.EnumChildren("item"), 2)
check_eq(menu.EnumChildren("none"), 0)
check_eq(root.GetChild("menu", true).GetId().c_str(), "menu", "a recursive search")
check_eq(root.GetChildRef("menu", false), nil)

-- Misses: the plain forms give the shared empty group, the Ref forms nil.
local none = top.GetChild("none", false)
check_eq(none.GetId().c_str(), "")
check_eq(none.EnumAttributes(), 0)
check_eq(none.GetFirstChildRef(), nil)
check_eq(top.GetChildRef("none", false), nil)
check_eq(none.GetNextSibling().GetId().c_str(), "")
local first = menu.GetFirstChild()
check_eq(first.GetValue("id").c_str(), "a")
local last = first.GetNextSibling()
check_eq(last.GetValue("id").c_str(), "b")
check_eq(last.GetNextSiblingRef(), nil)
check_eq(last.GetNextSibling().GetId().c_str(), "")
check_eq(menu.GetChildByAttribute("item", "id", "b", false).GetValue("id").c_str(), "b")
check_eq(menu.GetChildByAttributeRef("item", "id", "c", false), nil)
check_eq(menu.GetChildByAttribute("item", "id", "c", false).GetId().c_str(), "")
check_eq(top.GetNamedChildRef("menu", false), nil, "loaded children are not named children")
check_eq(top.GetChild(string.rep("n", 88), false), nil)
expect_error("does not fit (at most 87)")

-- Found groups are const: changing one matches no overload.
check_eq(menu.AddValue("k", "v"), nil)
expect_error("qz.core.CSettingsGroup.AddValue const")
check_eq(menu.IsValue("k"), false)

-- Groups made in Lua: values sorted by name.
local g = core.CSettingsGroup("mine")
check_eq(__get_typeex(g), "qz.core.CSettingsGroup owned")
g.AddValue("b", "2")
g.AddValue("a", "1")
check_eq(g.GetAttribute(0).c_str(), "a")
check_eq(g.GetAttribute(1).c_str(), "b")
check_eq(g.GetAttribute(2).c_str(), "")
g.AddValue(qz.StringA88("c"), std.string("3"))
g.AddValue("d", std.string("4"))
check_eq(g.GetValue("c").c_str(), "3")
check_eq(g.GetValue("d").c_str(), "4")
g.AddValue(string.rep("x", 88), "v")
expect_error("does not fit (at most 87)")
check_eq(g.EnumAttributes(), 4)

-- A shared pointer takes over a group made in Lua; AddChild keeps a copy of it.
local parent = core.CSettingsGroup("parent")
local child = core.CSettingsGroup("child")
local p = core.SettingsGroupPtrT(child)
check_eq(__get_typeex(child), "qz.core.CSettingsGroup", "no longer owned by its Lua object")
check_eq(__get_typeex(p.get()), "qz.core.CSettingsGroup", "get gives the group, not const")
parent.AddChild(p, "x")
check_eq(parent.GetNamedChildRef("x", false).GetId().c_str(), "child")
p.get().AddValue("v", "1")
check_eq(parent.GetChild("child", false).GetValue("v").c_str(), "1")
parent.AddChild(core.SettingsGroupPtrT(core.CSettingsGroup("anon")), "")
check_eq(parent.EnumChildren(""), 2)
check_eq(parent.GetNamedChildRef("", false), nil, "added under no name: a child but not a named child")
check_eq(parent.GetChildRef("anon", false).GetId().c_str(), "anon")
check_eq(core.SettingsGroupPtrT(nil).get(), nil)
p = nil
child = nil
collectgarbage("collect")
check_eq(parent.GetChild("child", false).GetValue("v").c_str(), "1", "the parent keeps the group")

-- What a pointer may not take over: refused, the group left to its owner.
local refusals = {
  {"the application's root", function() return core.SettingsGroupPtrT(root) end},
  {"a tree made in Lua", function() return core.SettingsGroupPtrT(core.CSettings()) end},
  {"a child of a group", function() return core.SettingsGroupPtrT(parent.GetChildRef("anon", false)) end},
  {"a name", function() return core.SettingsGroupPtrT(qz.StringA88("x")) end},
}
for _, r in ipairs(refusals) do
  check_eq(r[2](), nil, r[1])
  local e = take_error()
  check(e ~= nil and (e:find("can be taken over", 1, true) or e:find("Can't match", 1, true)), r[1] .. ": " .. tostring(e))
end
local taken = core.CSettingsGroup("taken")
local p1 = core.SettingsGroupPtrT(taken)
check_eq(core.SettingsGroupPtrT(taken), nil, "a group taken over already")
expect_error("can be taken over")

-- AddChild refuses an empty pointer and a group below itself.
parent.AddChild(core.SettingsGroupPtrT(nil), "empty")
expect_error("holds no group")
p1.get().AddChild(p1, "self")
expect_error("below itself")
local inner = core.SettingsGroupPtrT(core.CSettingsGroup("inner"))
p1.get().AddChild(inner, "inner")
inner.get().AddChild(p1, "loop")
expect_error("below itself")
check_eq(parent.EnumChildren(""), 2)
-- A plain group the call refuses stays the script's own.
local alone = core.CSettingsGroup("alone")
alone.AddChild(alone, "self")
expect_error("below itself")
check_eq(alone.GetId().c_str(), "alone")
check_eq(__get_typeex(alone), "qz.core.CSettingsGroup owned")
expect_no_error()

-- A plain group passed for a pointer is taken over by the conversion and ends owned by the parent.
local converted = core.CSettingsGroup("converted")
parent.AddChild(converted, "conv")
check_eq(__get_typeex(converted), "qz.core.CSettingsGroup")
converted = nil
collectgarbage("collect")
check_eq(parent.GetNamedChildRef("conv", false).GetId().c_str(), "converted")

-- RemoveChild: a name becomes a new temporary group, no child; a plain string matches nothing.
parent.RemoveChild(qz.StringA88("converted"))
check_eq(parent.EnumChildren(""), 3)
parent.RemoveChild("converted")
expect_error("Can't match method to call")
local doomed = parent.GetNamedChildRef("conv", false)
parent.RemoveChild(doomed)
check_eq(parent.EnumChildren(""), 2)
check_eq(doomed.GetId(), nil, "the removed group was deleted")
expect_error("deleted by the program")

-- CopyTo into a group of one's own.
local copy = core.CSettingsGroup("copy")
menu.CopyTo(copy)
check_eq(copy.GetId().c_str(), "menu")
check_eq(copy.EnumChildren("item"), 2)
check_eq(copy.GetValue("id").c_str(), "main")
copy.AddValue("extra", "1")
check_eq(menu.IsValue("extra"), false)
menu.CopyTo(menu)
expect_error("Can't match method to call")
local tree = core.CSettings()
menu.CopyTo(tree)
check_eq(tree.EnumChildren("item"), 2, "a tree stands for a group")

-- Trees made in Lua: a group found in one keeps the tree alive.
local s = core.CSettings()
check_eq(__get_typeex(s), "qz.core.CSettings owned")
check_eq(s.LoadXml("nosuch.xml"), false)
check_eq(s.LoadXml("game.xml"), true)
check_eq(s.LoadXmlDirect("game.xml"), true)
check_eq(s.EnumChildren("settings"), 2)
local kept = s.GetChild("settings", false).GetChild("menu", false)
s = nil
collectgarbage("collect")
check_eq(kept.GetValue("id").c_str(), "main", "the child holder kept its tree")
-- A group only the tree holds goes with it.
local t2 = core.CSettings()
local member = core.CSettingsGroup("member")
t2.AddChild(core.SettingsGroupPtrT(member), "m")
t2 = nil
collectgarbage("collect")
check_eq(member.GetId(), nil)
expect_error("deleted by the program")
