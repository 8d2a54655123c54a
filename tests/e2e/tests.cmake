# The end-to-end tests run the staged sample game, drive it with a playback file and read its
# window back through Xlib (the damaged-files runs find the game's message box there). They show
# game windows that take the input focus, and a game without the focus stands still: each runs
# under an X server of its own (support/own_display.sh), so they may run beside one another. Each
# runs the game many times over: on a machine of two cores a file of them takes minutes.
file(GLOB e2e_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
foreach(src ${e2e_tests})
  get_filename_component(base ${src} NAME_WE)
  set(name "t_e2e_${base}")
  if(TARGET ${name})
    # The playback files are written with the replay module's record format.
    target_link_libraries(${name} PRIVATE X11 qz_replay)
    set_tests_properties(${qz_tests_${name}} PROPERTIES TIMEOUT 900)
  endif()
endforeach()
