-- What a handler's answer does: false keeps the children out but a press still drags the window;
-- a Lua error is reported once and counts as false.
T = {}
function T.OnMouseDown() return false end
local w = testwin.New("T")
testwin.AddChild(w, 200, 100)
check_eq(testwin.MouseDown(w, 10, 10, 0, 0, false), true)
check_eq(testwin.IsDragging(w), true)

E = {}
function E.OnKeyDown() error("boom") end
local failing = testwin.New("E")
check_eq(testwin.KeyDown(failing, 65, false), false)
expect_error("boom")
expect_no_error()
