# The Lua cases run on a state declared as the program's main state is, framework first; levels
# they start get the mini-games' declaration too.
foreach(t t_bindings_qe_qe_cases_test t_bindings_qe_bad_arguments_test t_bindings_qe_level_state_cases_test
          t_bindings_qe_bind_qe_test t_bindings_qe_effects_clock_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE qz_bind_core qz_bind_game qz_bind_minigames)
  endif()
endforeach()
