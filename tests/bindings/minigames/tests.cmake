# The mini-game widget's handlers run on a state declared with the framework's interface too, so
# that positions and vectors reach Lua as their classes.
if(TARGET t_bindings_minigames_minigame_widget_test)
  target_link_libraries(t_bindings_minigames_minigame_widget_test PRIVATE qz_bind_core)
endif()
