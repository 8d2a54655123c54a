# One static library per source folder. A folder's sources are globbed, so several people can add
# files to one folder without touching its build file. Files named *_main.cpp are entry points
# and stay out of the library; *_registration.cpp files hold objects built before the entry
# function and are linked whole into every executable.
set(QZ_MODULES "" CACHE INTERNAL "")
set(QZ_REGISTRATION_SOURCES "" CACHE INTERNAL "")

function(qz_module name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  set(registrations ${sources})
  list(FILTER registrations INCLUDE REGEX "_registration\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_registration\\.cpp$")
  if(registrations)
    set(QZ_REGISTRATION_SOURCES ${QZ_REGISTRATION_SOURCES} ${registrations} CACHE INTERNAL "")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC qz_external)
    set(QZ_MODULES ${QZ_MODULES} ${name} CACHE INTERNAL "")
  endif()
endfunction()

# qz_all links every module as one group, so modules may call each other in any direction.
function(qz_finish_modules)
  add_library(qz_all INTERFACE)
  target_include_directories(qz_all INTERFACE ${CMAKE_SOURCE_DIR}/src)
  if(QZ_MODULES)
    target_link_libraries(qz_all INTERFACE "$<LINK_GROUP:RESCAN,${QZ_MODULES}>")
  endif()
  target_link_libraries(qz_all INTERFACE qz_external)
  if(QZ_REGISTRATION_SOURCES)
    add_library(qz_registrations OBJECT ${QZ_REGISTRATION_SOURCES})
    target_link_libraries(qz_registrations PUBLIC qz_external)
    target_include_directories(qz_registrations PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(qz_all INTERFACE qz_registrations $<TARGET_OBJECTS:qz_registrations>)
  endif()
endfunction()
