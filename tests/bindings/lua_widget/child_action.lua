-- OnChildAction answering true stops a child's event before the window; false passes it on.
Window = {}
window_events = {}
function Window.OnChildAction(w, name, sender) window_events[#window_events + 1] = name end

T = { __CreateInstance = function() return "" end }
stop = true
seen = {}
function T.OnChildAction(w, name, sender)
  seen[#seen + 1] = name .. " from " .. tostring(sender.GetId())
  return stop
end
lw.SetLua("lua_widget_cases")
lw.SetOverloadTable("T")
set_window_table("Window")

report("pressed")
check_eq(table.concat(seen, ","), "pressed from child")
check_eq(#window_events, 0, "stopped before the window")
stop = false
report("released")
check_eq(table.concat(window_events, ","), "released")
