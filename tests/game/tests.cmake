# A thousand forked children that each save for real before they are killed, in four shares,
# and the save file's 220 kills: minutes, not seconds, on a loaded machine (each kill waits for
# its child's own pace).
if(TARGET t_game_save_crash_test)
  set_tests_properties(${qz_tests_t_game_save_crash_test} PROPERTIES TIMEOUT 900)
endif()
if(TARGET t_game_profile_save_file_test)
  set_tests_properties(${qz_tests_t_game_profile_save_file_test} PROPERTIES TIMEOUT 900)
endif()
