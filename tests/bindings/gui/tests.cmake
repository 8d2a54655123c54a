# The Lua cases and the collection stress run on a state declared as the program's main state is,
# framework first.
foreach(t t_bindings_gui_gui_cases_test t_bindings_gui_gc_stress_test t_bindings_gui_reentrancy_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE qz_bind_core)
  endif()
endforeach()
