-- Windows: Lua handler tables over the window's own routing, child windows, modal loops, and a
-- window from a description driven by messages through the widget manager.
local gui = qz.gui
local ESC = gui.QZ_ESC or 10014
local journal = {}
local function note(s) journal[#journal + 1] = s end
local function take()
  local s = table.concat(journal, " | ")
  journal = {}
  return s
end

check(string.find(__get_typeex(gui.CWindow()), " owned$"))
local plain = gui.CWindowPtrT(gui.CWindow())
check_eq(plain.GetChildWindow().get(), nil)
check_eq(__get_typeex(plain.GetChildWindow()), "qz.gui.CBaseWindowPtrT owned")
check_eq(plain.GetParentWindow(), nil)
check_eq(select("#", plain.SuperOnChildAction("anything", nil)), 0)
check_eq(plain.IsCanDrag(), true)
plain.SetCanDrag(false)
check_eq(plain.IsCanDrag(), false)
check_eq(plain.GetAbsPos(true).X, 0)

-- The window from a description: two Lua widgets side by side, each noting what reaches it.
Probe = { __CreateInstance = function() return "" end }
local function record(event, taken)
  return function(self, ...)
    local parts = { self.GetId().c_str(), event }
    for i = 1, select("#", ...) do
      local v = select(i, ...)
      local t = __get_type(v)
      if t == "qz.misc.IntVector" then
        parts[#parts + 1] = v.X .. "," .. v.Y
      elseif t == "number" or t == "boolean" or t == "string" then
        parts[#parts + 1] = tostring(v)
      else
        parts[#parts + 1] = t
      end
    end
    note(table.concat(parts, " "))
    return taken
  end
end
Probe.OnMouseDown = record("down", true)
Probe.OnMouseUp = record("up", true)
Probe.OnMouseMove = record("move", false)
Probe.OnDoubleClick = record("dbl", true)
Probe.OnMouseWheel = record("wheel", true)
Probe.OnChar = record("char", true)
Probe.OnKeyDown = record("keydown", true)
Probe.OnKeyUp = record("keyup", true)

-- The window's table takes the key A itself and hands everything else to its own routing.
W = {}
function W.OnKeyDown(w, key, mods, data, pass)
  if key == string.byte("A") then
    note("W takes A " .. tostring(pass))
    return true
  end
  return w.SuperOnKeyDown(key, mods, data, pass)
end
local moves = 0
function W.OnMouseMove(w, pos, mods, pass)
  moves = moves + 1
  return w.SuperOnMouseMove(pos, mods, pass)
end
function W.OnMouseDown(w, pos, button, mods, pass) return w.SuperOnMouseDown(pos, button, mods, pass) end
function W.OnChildAction(w, action, sender)
  note("W action " .. action .. " from " .. (sender and sender.GetId().c_str() or "nil"))
  if action == "open" then
    note("modal result " .. w.DoModal(modal))
  end
end

local w = gui.CWindowPtrT(gui.CWindow())
w.Load(settings([[<window lua="gui_class_cases" lua_overload_table="W" width="400" height="300">
  <lua_widget id="left" lua="gui_class_cases" lua_overload_table="Probe"/>
  <lua_widget id="right" lua="gui_class_cases" lua_overload_table="Probe"/>
</window>]]), settings("<t/>"))
w.SetSize(400, 300)
local left, right = w.GetWidget("left"), w.GetWidget("right")
left.SetSize(100, 100)
right.SetOffset(200, 0)
right.SetSize(100, 100)
-- A listener behind both that asks for the presses of the broadcast pass.
local spy = gui.CLuaWidget("spy", 0, gui.CWidget.BroadcastOnMouseDown)
spy.SetLua("gui_class_cases")
spy.SetOverloadTable("Probe")
w.AddWidget(spy)
set_main_window(w)

-- First pass: the child under the point; second pass: the children that asked for it.
send(WM_LBUTTONDOWN, 0, point(250, 40))
check_eq(take(), "right down 50,40 0 0 false | spy down 250,40 0 0 true")
send(WM_LBUTTONDOWN, 0, point(20, 30))
check_eq(take(), "left down 20,30 0 0 false | spy down 20,30 0 0 true")
send(WM_MOUSEMOVE, 0, point(30, 30))
check_eq(take(), "left move 30,30 0 false")
check_eq(moves, 2, "one call per pass: SuperOnMouseMove does not come back to the Lua handler")
-- The wheel carries screen coordinates: the test shell's client area starts at (100, 50).
send(WM_MOUSEWHEEL, 3 * 120 * 65536, point(130, 80))
check_eq(take(), "left wheel 30,30 3 0 false")

-- Keys: the table takes A; other keys go to the focused widget through SuperOnKeyDown.
w.SetChildFocused(left.get())
send(WM_KEYDOWN, string.byte("A"), 0)
send(WM_KEYDOWN, string.byte("B"), 0)
check_eq(take(), "W takes A false | left keydown 66 0 0 false")
send(WM_CHAR, string.byte("z"), 0)
check_eq(take(), "left char 122 0 0 false")

-- A child window takes every key: the window's routing hands it over and reports it taken.
C = { __CreateInstance = function() return "" end }
function C.OnKeyDown(cw, key, mods, data, pass) note("child key " .. key) return true end
function C.OnChar(cw, ch, mods, data, pass) note("child char " .. ch) return true end
function C.OnMouseDown(cw, pos, button, mods, pass)
  if pass then return false end
  note("child click")
  cw.EndModal(7)
  return true
end
local child = gui.CWindowPtrT(gui.CWindow())
child.Load(settings([[<window lua="gui_class_cases" lua_overload_table="C"/>]]), settings("<t/>"))
w.AddChildWindow(child)
check(same(w.GetChildWindow().get(), child.get()))
check(same(child.GetParentWindow(), w.get()))
check_eq(w.SuperOnKeyDown(ESC, 0, 0, false), true)
check_eq(take(), "child key " .. ESC)
-- The character is cut to 16 bits on its way.
check_eq(w.SuperOnChar(65536 + 65, 0, 0, false), true)
check_eq(take(), "child char 65")
w.RemoveChildWindow()
check_eq(w.GetChildWindow().get(), nil)

-- DoModal from a handler: the nested loop runs until the child's handler ends it; the result
-- comes back to the handler.
-- The loop holds the window: the script may drop every reference of its own meanwhile.
modal = child
child = nil
function during_modal()
  modal = nil
  collectgarbage()
  send(WM_LBUTTONDOWN, 0, point(5, 5))
end
w.OnChildAction("open", left.get())
check_eq(take(), "W action open from left | child click | modal result 7")
check_eq(w.GetChildWindow().get(), nil, "the modal window is gone when DoModal returns")
during_modal = nil
check(string.find(shell_calls(), "nested loop; end nested loop", 1, true))
-- A window cannot be its own (modal) child, nor its child's; nil is no window.
child = gui.CWindowPtrT(gui.CWindow())
check_eq(w.DoModal(w), 0)
check(string.find(log_text(), "DoModal: a window cannot be the modal child of itself or of its child", 1, true))
w.AddChildWindow(child)
child.AddChildWindow(w)
check(string.find(log_text(), "AddChildWindow: a window cannot be the child of itself or of its child", 1, true))
check_eq(child.GetChildWindow().get(), nil)
w.RemoveChildWindow()
check_eq(select("#", w.DoModal(nil)), 0)
expect_error("Can't match method to call 'qz.gui.CBaseWindow.DoModal', candidates are:\n")
w.AddChildWindow(gui.CBaseWindowPtrT(nil))
expect_error("Caused by: no one can be used.")

-- A handler that drops the last reference to its own window or widget: the call finishes safely.
D = { __CreateInstance = function() return "" end }
function D.OnChildAction(dw, action) lonely = nil collectgarbage() note("still " .. dw.GetId().c_str()) end
lonely = gui.CWindowPtrT(gui.CWindow())
lonely.Load(settings([[<window id="lonely" lua="gui_class_cases" lua_overload_table="D"/>]]), settings("<t/>"))
lonely.OnChildAction("bye", nil)
check_eq(take(), "still lonely")
Gone = { __CreateInstance = function() return "" end }
function Gone.OnMouseDown(self) w.RemoveAllWidgets() w.Update() collectgarbage() note("removed " .. self.GetId().c_str()) return true end
__cast(left, "qz.gui.CLuaWidget").SetOverloadTable("Gone")
left = nil
right = nil
collectgarbage()
send(WM_LBUTTONDOWN, 0, point(20, 30))
check_eq(take(), "removed left")
w.Update()
check_eq(w.GetWidget("left").get(), nil)
