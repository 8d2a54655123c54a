-- A table that defines only OnMouseDown, answering true: presses never reach the children, while
-- moves, releases, drawing and updates go on as for a plain widget.
T = {}
function T.__CreateInstance() return "" end
function T.OnMouseDown(w, pos, button, mods, pass)
  seen = string.format("%s %d,%d %d %s", __get_typeex(w), pos.X, pos.Y, button, tostring(pass))
  return true
end
lw.SetLua("lua_widget_cases")
lw.SetOverloadTable("T")
check_eq(lw.GetOverloadTable(), "T")

check(fire("down", 12, 34, false, 1), "the press is taken")
check_eq(seen, "qz.gui.CLuaWidget 12,34 1 false")
check_eq(journal(), "", "the child gets no press")
check(fire("down", 12, 34, true, 0), "the broadcast pass is taken as well")
check_eq(journal(), "")

check(fire("move", 5, 6, false))
check_eq(journal(), "move@5,6")
check(fire("up", 7, 8, false))
check_eq(journal(), "up@7,8")
check(fire("dbl", 1, 2, false))
check_eq(journal(), "dbl@1,2")
check(fire("wheel", 3, 4, false, -2))
check_eq(journal(), "wheel@3,4")
draw()
check_eq(journal(), "draw")
update()
check_eq(journal(), "update")
