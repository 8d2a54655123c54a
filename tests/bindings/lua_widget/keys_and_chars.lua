-- Key handlers get the key, the modifiers, the key data and the pass; a character arrives as one
-- UTF-16 unit. Keys reach the widget from the window's routing, which hands them on as broadcasts.
T = { __CreateInstance = function() return "" end }
got = {}
function T.OnChar(w, ch, mods, data, pass) got[#got + 1] = "char " .. ch .. " " .. tostring(pass) return true end
function T.OnKeyDown(w, key, mods, data, pass) got[#got + 1] = "down " .. key return false end
function T.OnKeyUp(w, key, mods, data, pass) got[#got + 1] = "up " .. key return true end
lw.SetLua("lua_widget_cases")
lw.SetOverloadTable("T")

fire("char", 0, 0, false, 0xD83D) -- a lone surrogate unit
fire("char", 0, 0, false, 65)
fire("keydown", 0, 0, false, 13)
fire("keyup", 0, 0, false, 13)
check_eq(table.concat(got, ","), "char 55357 true,char 65 true,down 13,up 13")
