# The end-to-end tests run the staged sample game, drive it with a playback file and read its
# window back through Xlib.
if(TARGET t_e2e_sample_gl_test)
  target_link_libraries(t_e2e_sample_gl_test PRIVATE X11 qz_replay)
  set_tests_properties(t_e2e_sample_gl_test PROPERTIES TIMEOUT 180)
endif()
