-- Hovering "key" (its enter and leave scripts write "enter" and "leave") and leaving it for empty
-- space; then the child scene widgets of the scene widget closed by scene id ("closeup" first,
-- "room" second), then all of them.
take_journal()
check_eq(move(60, 70, false), true)
check_eq(focused(), "key")
check_eq(take_journal(), "IsClikThread|CreateScript __object_script key|enter|cursor_lua_widget.SetGameCursor room/key")
check_eq(move(300, 200, false), true)
check_eq(focused(), nil)
check_eq(take_journal(), "IsClikThread|CreateScript __object_script key|leave|cursor_lua_widget.DropGameCursor")
check_eq(move(60, 70, true), false, "the broadcast pass changes nothing")
check_eq(take_journal(), "")

add_child_scene_widgets()
close_child_scene_by_id("closeup", true)
check_eq(child_dead(1), true)
check_eq(child_dead(2), false)
check_eq(take_journal(), "quest._OnCloseScene true|quest.OnCloseScene true|quest.OnLevelChanged")
close_child_scenes()
check_eq(child_dead(2), true)
expect_no_error()
