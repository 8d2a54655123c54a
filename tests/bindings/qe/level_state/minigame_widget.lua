-- The mini-game widget in a prepared level's state: its classes, its host, its members, and its
-- events routed to the Lua functions the group prefix and script names give.
check(qzminigames.CMiniGameWidget ~= nil)
check(qzminigames.CMiniGameWidgetPtrT ~= nil)
check_eq(qzminigames.g_MainLua.GetId().c_str(), "qe_level")

local w = qzminigames.CMiniGameWidget()
for _, name in ipairs({"OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnMouseUp", "OnDoubleClick",
                       "OnMouseWheel", "OnLoad", "OnUpdate", "Group", "OnPreferredSize", "OnChildAction"}) do
  check_eq(tostring(w["Get" .. name .. "ScriptName"]()), "", name)
end
check_eq(w.GetGameResult(), 0)
check_eq(tostring(w.GetLuaTableName()), "")
w.SetGroupScriptName("mg.")
check_eq(tostring(w.GetGroupScriptName()), "mg.")
check_eq(tostring(w.GetLuaTableName()), "mg")
w.SetGameResult(0.5)
check_eq(w.GetGameResult(), 0.5)

-- The template name reaches the widget whole, past the first byte of a wide character.
local named = qzminigames.CMiniGameWidget("spiel_über")
check_eq(named.GetId().c_str(), "spiel_über")

-- The pointer class gives back the same widget, and keeps it.
local held = qzminigames.CMiniGameWidgetPtrT(w)
held.get().SetGameResult(0.25)
check_eq(w.GetGameResult(), 0.25)
w = nil
collectgarbage("collect")
check_eq(held.get().GetGameResult(), 0.25)
w = held.get()

-- A toolkit widget everywhere one is asked for.
local window = qz.gui.CWindowPtrT(qz.gui.CWindow())
window.AddWidget(qzminigames.CMiniGameWidgetPtrT(named))
check_eq(window.GetWidget("spiel_über", false).GetId().c_str(), "spiel_über")
window.AddWidget(held)

-- The on-load function runs at once, with the widget, in the state named; no prefix.
mg = {}
function mg_loaded(widget) note("loaded " .. tostring(widget.GetGameResult())) end
w.SetOnLoadScriptName("mg_loaded", "qe_level")
check_eq(take_journal(), "loaded 0.25")
check_eq(tostring(w.GetOnLoadScriptName()), "mg_loaded")

-- An input event: the handler gets the widget and the event's arguments in order; true takes it.
local answer = true
function mg.move(widget, pos, modifiers, pass)
  note(string.format("move %d,%d %d %s", pos.X, pos.Y, modifiers, tostring(pass)))
  if answer == "error" then error("move failed") end
  return answer
end
w.SetOnMouseMoveScriptName("move")
check_eq(w.OnMouseMove(qz.misc.IntVector(3, 4), 2, false), true)
check_eq(take_journal(), "move 3,4 2 false")
-- false, or an error in the handler, leaves the event to the widget's own handling.
answer = false
local own = w.OnMouseMove(qz.misc.IntVector(3, 4), 0, true)
check_eq(take_journal(), "move 3,4 0 true")
answer = "error"
check_eq(w.OnMouseMove(qz.misc.IntVector(3, 4), 0, true), own)
expect_error("move failed")
take_journal()

-- The preferred size: the larger of the widget's own and the handler's, per component.
local base = w.GetPreferredSize()
function mg.size(widget) return qz.misc.FloatVector(base.X + 500, base.Y) end
w.SetOnPreferredSizeScriptName("size")
check_eq(w.GetPreferredSize().X, base.X + 500)
check_eq(w.GetPreferredSize().Y, base.Y)
function mg.size(widget) return qz.misc.FloatVector(-1, -1) end
check_eq(w.GetPreferredSize().X, base.X)

-- The end of a game reaches the parent as the child action "end_game".
local outer = qzminigames.CMiniGameWidgetPtrT(qzminigames.CMiniGameWidget())
outer.SetGroupScriptName("mg.")
outer.SetOnChildActionScriptName("child")
outer.SetOnLoadScriptName("", "qe_level")
function mg.child(name, sender)
  note("child " .. tostring(name) .. " " .. tostring(__cast(sender, qzminigames.CMiniGameWidget).GetGameResult()))
end
local inner = qzminigames.CMiniGameWidgetPtrT(qzminigames.CMiniGameWidget())
inner.SetGameResult(1)
outer.AddWidget(inner)
inner.OnEndGame()
check_eq(take_journal(), "child end_game 1")
qzminigames.CMiniGameWidget().OnEndGame() -- without a parent: nothing
check_eq(take_journal(), "")

-- A handler that removes its own widget from its window and drops every script value of it.
g_window = window
g_widget = held
function mg.move(widget, pos)
  note("removing")
  g_window.RemoveWidget(g_widget)
  g_widget = nil
  collectgarbage("collect")
  return true
end
held = nil
check_eq(w.OnMouseMove(qz.misc.IntVector(1, 1), 0, false), true)
check_eq(take_journal(), "removing")
w = nil
collectgarbage("collect")

-- With a state name that does not exist no Lua function runs, now or for later events.
local orphan = qzminigames.CMiniGameWidgetPtrT(qzminigames.CMiniGameWidget())
orphan.SetGroupScriptName("mg.")
orphan.SetOnMouseMoveScriptName("move")
orphan.SetOnLoadScriptName("mg_loaded", "no_such_state")
orphan.OnMouseMove(qz.misc.IntVector(1, 1), 0, false)
orphan.GetPreferredSize()
check_eq(take_journal(), "")

-- Bad arguments are refused.
qzminigames.CMiniGameWidget(1, 2)
expect_error("Can't match")
