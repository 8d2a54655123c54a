-- The cursor manager: the kind widgets ask for until the next mouse move.
local gui = qz.gui
local c = gui.g_Cursor.Instance()
check_eq(__get_typeex(c), "qz.gui.CCursor")
check_eq(c.GetCursor(), gui.CCursor.CursorPointer)
c.SetCursor(gui.CCursor.CursorHand)
check_eq(c.GetCursor(), 1)

local w = gui.CWindowPtrT(gui.CWindow())
w.SetSize(300, 200)
set_main_window(w)
send(WM_MOUSEMOVE, 0, point(40, 30))
check_eq(c.GetCursor(), 0, "a mouse move puts the pointer back")
check_eq(c.GetPosition().X, 40)
check_eq(c.GetPosition().Y, 30)

-- Kinds outside the constants are kept as given; the shell is shown the pointer for them.
H = { __CreateInstance = function() return "" end }
function H.OnMouseMove(win) gui.g_Cursor.Instance().SetCursor(42) return true end
w.Load(settings([[<window lua="gui_class_cases" lua_overload_table="H"/>]]), settings("<t/>"))
shell_calls()
send(WM_MOUSEMOVE, 0, point(41, 30))
check_eq(c.GetCursor(), 42)
check_eq(shell_calls(), "cursor kind 0 applied")
c.SetCursor(-7)
check_eq(c.GetCursor(), -7)

-- Hidden: a mouse move keeps the kind.
c.HideCursor(true)
check_eq(c.IsHidden(), true)
c.SetCursor(gui.CCursor.CursorText)
H.OnMouseMove = nil
w.Load(settings([[<window lua="gui_class_cases" lua_overload_table="H"/>]]), settings("<t/>"))
send(WM_MOUSEMOVE, 0, point(42, 30))
check_eq(c.GetCursor(), 2)
c.HideCursor(false)

c.EnableCustomCursors(true)
check_eq(c.IsCustomCursorsEnabled(), true)
c.SetCustomCursor(tex_red)
c.SetCursor(gui.CCursor.CursorCustom)
c.EnableCustomCursors(false)
check_eq(c.IsCustomCursorsEnabled(), false)
