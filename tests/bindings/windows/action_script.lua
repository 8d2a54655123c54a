-- A window without a handler table sends its children's events to its "on_action_script"
-- function; while that function is missing, each event is reported.
local w = testwin.New("")
check(testwin.Load(w, '<w lua="window_handlers" on_action_script="NoSuch"/>'))
testwin.Action(w, "click")
expect_exact_error("CallLuaFunction: error - can't find function NoSuch.")
testwin.Action(w, "click")
expect_exact_error("CallLuaFunction: error - can't find function NoSuch.")
expect_no_error()

function NoSuch(window, name, sender) action = name end
testwin.Action(w, "click")
check_eq(action, "click")
