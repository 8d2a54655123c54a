-- A description's "lua" and "lua_overload_table": the table's Load runs with the widget, the
-- element and the templates, before the widget has a parent.
Loaded = { __CreateInstance = function() return "" end }
loads = {}
function Loaded.Load(w, node, templates)
  loads[#loads + 1] = tostring(w.GetId()) .. " " .. tostring(loading_has_parent())
  return 42
end
local w = build('<lua_widget id="scripted" lua="lua_widget_cases" lua_overload_table="Loaded"/>')
check_eq(table.concat(loads, ","), "scripted false")
check_eq(w.GetOverloadTable(), "Loaded")

-- A state name nobody registered: a plain widget, and Load is not called.
local plain = build('<lua_widget id="plain" lua="nowhere" lua_overload_table="Loaded"/>')
check_eq(#loads, 1)
check_eq(plain.GetOverloadTable(), "Loaded")
