# The message box test finds and closes the boxes on the display through Xlib.
if(TARGET t_platforms_os_message_box_gl_test)
  target_link_libraries(t_platforms_os_message_box_gl_test PRIVATE X11)
endif()
