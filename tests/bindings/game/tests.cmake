# The Lua cases run on a state declared as the program's main state is, framework first.
if(TARGET t_bindings_game_game_cases_test)
  target_link_libraries(t_bindings_game_game_cases_test PRIVATE qz_bind_core)
endif()
if(TARGET t_bindings_game_bind_game_test)
  target_link_libraries(t_bindings_game_bind_game_test PRIVATE qz_bind_core)
endif()
