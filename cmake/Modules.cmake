# One static library per source folder, placed in one table (src/CMakeLists.txt) that says which
# modules each may use. A module links exactly those (and what they use in turn), so a call into
# a module it may not use fails to link; the include check test reads the same table from
# ${CMAKE_BINARY_DIR}/modules.txt and fails on a wrong-way #include.
#
# A folder's sources are globbed, so several people can add files to one folder without touching
# its build file. Files named *_main.cpp are entry points and stay out of the library;
# *_registration.cpp files hold objects built before the entry function and are linked whole into
# every executable that uses the module.
set(QZ_MODULES "" CACHE INTERNAL "")
set(QZ_MODULE_TABLE "" CACHE INTERNAL "")

# qz_module(<name> <folder> [USES <module>...] [LIBS <external target>...])
function(qz_module name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "USES;LIBS")
  set(path ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  if(NOT IS_DIRECTORY ${path})
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${path}/*.cpp ${path}/*.c)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  set(registrations ${sources})
  list(FILTER registrations INCLUDE REGEX "_registration\\.cpp$")
  list(FILTER sources EXCLUDE REGEX "_registration\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} ${scope} ${arg_LIBS})
  if(registrations)
    add_library(${name}_registrations OBJECT ${registrations})
    target_include_directories(${name}_registrations PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name}_registrations PRIVATE ${arg_LIBS})
    target_link_libraries(${name} INTERFACE $<TARGET_OBJECTS:${name}_registrations>)
  endif()
  set_property(GLOBAL PROPERTY QZ_USES_${name} ${arg_USES})
  set_property(GLOBAL PROPERTY QZ_SCOPE_${name} ${scope})
  set_property(GLOBAL PROPERTY QZ_DIR_${name} ${dir})
  set(QZ_MODULES ${QZ_MODULES} ${name} CACHE INTERNAL "")
endfunction()

# Links each module to the modules it may use (a module whose folder does not exist yet is left
# out) and writes the table for the include check: one line per module, "folder: used folders".
function(qz_finish_modules)
  set(table "")
  foreach(name ${QZ_MODULES})
    get_property(uses GLOBAL PROPERTY QZ_USES_${name})
    get_property(scope GLOBAL PROPERTY QZ_SCOPE_${name})
    get_property(dir GLOBAL PROPERTY QZ_DIR_${name})
    set(folders "")
    foreach(used ${uses})
      if(TARGET ${used})
        target_link_libraries(${name} ${scope} ${used})
        get_property(used_dir GLOBAL PROPERTY QZ_DIR_${used})
        list(APPEND folders ${used_dir})
      endif()
    endforeach()
    list(JOIN folders " " folders)
    string(APPEND table "${dir}: ${folders}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/modules.txt CONTENT "${table}")

  # Everything, for the tools, benchmarks and whole-program tests.
  add_library(qz_all INTERFACE)
  target_link_libraries(qz_all INTERFACE ${QZ_MODULES})
endfunction()
