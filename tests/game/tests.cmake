# A thousand forked children that each save for real before they are killed, in four shares:
# minutes, not seconds, on a loaded machine.
if(TARGET t_game_save_crash_test)
  set_tests_properties(${qz_tests_t_game_save_crash_test} PROPERTIES TIMEOUT 900)
endif()
