# The mini-game widget's handlers run on a state declared with the framework's interface too, so
# that positions and vectors reach Lua as their classes.
foreach(t t_bindings_minigames_minigame_widget_test t_bindings_minigames_sample_minigame_test)
  if(TARGET ${t})
    target_link_libraries(${t} PRIVATE qz_bind_core)
  endif()
endforeach()
