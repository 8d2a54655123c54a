-- After RunLevelScript of a level without a level script, then of one whose script counts its
-- calls, and RunStartLevelScript of a level without a start script.
check(empty_left_nothing, "an empty level script defines nothing")
check_eq(type(quest.runlevelscript), "function")
check_eq(level_script_calls, 1, "the defined function runs once")
check_eq(quest.on_box_take, nil, "an empty start script defines nothing")
quest.runlevelscript()
check_eq(level_script_calls, 2, "the function is the level script")
expect_no_error()
