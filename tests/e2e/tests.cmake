# The end-to-end tests run the staged sample game, drive it with a playback file and read its
# window back through Xlib; the damaged-files runs find the game's message box there. Both show
# game windows that take the input focus, and a game without the focus stands still: they never
# run at the same time.
if(TARGET t_e2e_sample_gl_test)
  target_link_libraries(t_e2e_sample_gl_test PRIVATE X11 qz_replay)
  set_tests_properties(t_e2e_sample_gl_test PROPERTIES TIMEOUT 180 RESOURCE_LOCK game_window_focus)
endif()
if(TARGET t_e2e_damaged_files_gl_test)
  target_link_libraries(t_e2e_damaged_files_gl_test PRIVATE X11)
  set_tests_properties(t_e2e_damaged_files_gl_test PROPERTIES TIMEOUT 240 RESOURCE_LOCK game_window_focus)
endif()
