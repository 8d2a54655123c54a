# The Lua cases run on a state declared as the program's main state is, framework first.
foreach(t t_bindings_game_game_cases_test t_bindings_game_app_cases_test t_bindings_game_bind_game_test
          t_bindings_game_exit_save_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE qz_bind_core)
  endif()
endforeach()
# The whole interface's sweep declares the states as the program does and reuses the framework's
# sample world.
if(TARGET t_bindings_game_whole_state_sweep_test)
  target_link_libraries(t_bindings_game_whole_state_sweep_test PRIVATE qz_bind_core qz_bind_qe qz_bind_minigames qz_fixtures)
endif()
