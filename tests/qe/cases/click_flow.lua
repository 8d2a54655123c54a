-- The exact calls of a press on the scene widget (scene "room", widget at (5, 6) with the scene
-- origin at (10, 20) inside it): on "key" with its own click script, on the state "closed" of the
-- group "drawer" whose group holds the script, on "pebble" with neither, and on empty space.
local cases = {
  {"own script", 60, 70, {
    "IsClikThread", "quest.SetModifyFlag false", "quest.SetClickPos 65,76", "quest.SetScriptObject key",
    "CreateScript __object_script key", "pre_click_event", "quest.SetModifyFlag true", "wrone_item_click",
    "post_click_event", "quest.GetModifyFlag", "quest.right_click 65,76", "clear_cursor"}},
  {"group script", 260, 70, {
    "IsClikThread", "quest.SetModifyFlag false", "quest.SetClickPos 265,76", "quest.SetScriptObject drawer",
    "CreateScript __object_script drawer", "pre_click_event", "group script of drawer", "wrone_item_click",
    "post_click_event", "quest.GetModifyFlag", "wrong_click 265,76", "clear_cursor"}},
  {"no script", 160, 70, {
    "IsClikThread", "quest.SetModifyFlag false", "quest.SetClickPos 165,76", "quest.SetScriptObject pebble",
    "CreateScript empty_script_function pebble", "empty_script_function pebble", "quest.GetModifyFlag",
    "wrong_click 165,76", "clear_cursor"}},
  {"empty space", 400, 300, {
    "IsClikThread", "cursor_lua_widget.AllowChangeCursor", "wrong_click 405,306", "clear_cursor"}},
}
for _, c in ipairs(cases) do
  take_journal()
  check_eq(press(c[2], c[3], RIGHT_BUTTON), true, c[1] .. ": handled")
  check_eq(take_journal(), table.concat(c[4], "|"), c[1])
end

-- While a click thread runs, every press ends at the test.
busy = true
for _, at in ipairs({{60, 70}, {400, 300}}) do
  press(at[1], at[2], 0)
  check_eq(take_journal(), "IsClikThread", "press during a click thread")
end
busy = false
expect_no_error()
