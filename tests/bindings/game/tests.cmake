# The Lua cases run on a state declared as the program's main state is, framework first.
foreach(t t_bindings_game_game_cases_test t_bindings_game_app_cases_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE qz_bind_core)
  endif()
endforeach()
