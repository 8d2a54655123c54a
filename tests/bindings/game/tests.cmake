# The Lua cases run on a state declared as the program's main state is, framework first.
if(TARGET t_bindings_game_game_cases_test)
  target_link_libraries(t_bindings_game_game_cases_test PRIVATE qz_bind_core)
endif()
if(TARGET t_bindings_game_bind_game_test)
  target_link_libraries(t_bindings_game_bind_game_test PRIVATE qz_bind_core)
endif()
# The whole interface's sweep declares the states as the program does and reuses the framework's
# sample world.
if(TARGET t_bindings_game_whole_state_sweep_test)
  target_link_libraries(t_bindings_game_whole_state_sweep_test PRIVATE qz_bind_core qz_bind_qe qz_bind_minigames qz_fixtures)
endif()
