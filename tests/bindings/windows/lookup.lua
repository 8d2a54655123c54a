-- A window calls the handlers of its table with itself and the event's arguments; a handler the
-- table lacks is looked up once, until the table is named again.
T = {}
function T.OnMouseDown(w, pos, button, mods, pass)
  seen = string.format("%s %d,%d %d %d %s", __get_typeex(w), pos.X, pos.Y, button, mods, tostring(pass))
  return true
end
local w = testwin.New("T")
check_eq(testwin.Presence(w, "OnMouseDown"), "unknown")
check_eq(testwin.MouseDown(w, 12, 34, 1, 4, true), true)
check_eq(seen, "qz.gui.CWindow 12,34 1 4 true")
check_eq(testwin.Presence(w, "OnMouseDown"), "present")

check_eq(testwin.Char(w, string.byte("x"), false), false, "no OnChar: the window's own routing")
check_eq(testwin.Presence(w, "OnChar"), "absent")
function T.OnChar() chars = true return true end
check_eq(testwin.Char(w, string.byte("x"), false), false, "the absence is cached")
check_eq(chars, nil)
testwin.SetTable(w, "T")
check_eq(testwin.Presence(w, "OnChar"), "unknown")
check_eq(testwin.Char(w, string.byte("x"), false), true, "a table named again is looked up again")
check_eq(chars, true)

-- Table names of any length.
local name = string.rep("n", 200)
_G[name] = { OnKeyUp = function(w, key, mods, data, pass) got = key return true end }
local long = testwin.New(name)
check_eq(testwin.KeyUp(long, 65, false), true)
check_eq(got, 65)
