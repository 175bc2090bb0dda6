# tessaly_autogen_follows_sources(<target> <sources...>)
#
# With globbed sources, a header added later reaches the target's file list
# on the next configure, but Ninja's automoc step does not see it and the new
# class's moc code is missing at link time. The sorted source list is kept in
# a file; when it changes, the automoc stamp is removed so that automoc runs
# again and sees every header.
function(tessaly_autogen_follows_sources target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(content "${ARGN}")
  list(SORT content)
  string(REPLACE ";" "\n" content "${content}")
  set(old "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${list_file}" "${content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# tessaly_library(<folder> [CORE_DEPS ...] [FORMS_DEPS ...])
#
# One static library per top-level folder: every .cpp below the folder goes
# into tessaly_<folder>, except the files below a "forms" sub-folder, which
# make up tessaly_<folder>_forms. Only the _forms library (and the folders
# that are window code as a whole, see WIDGETS) may link Qt Widgets, so a
# stray widget include in the core fails to build.
#
#   CORE_DEPS   libraries the core library links
#   FORMS_DEPS  extra libraries the forms library links
#   FORMS_DIR   name of the window sub-folder (default "forms"); the library
#               is tessaly_<folder>_<FORMS_DIR>
#   INCLUDE_DIRS extra include folders (e.g. the client library's header)
#   WIDGETS     the whole folder is window code (links Qt Widgets)
#   EXCLUDE_DIRS sub-folders that make a library of their own
#               (see tessaly_sub_library)
function(tessaly_library folder)
  cmake_parse_arguments(ARG "WIDGETS" "FORMS_DIR" "CORE_DEPS;FORMS_DEPS;INCLUDE_DIRS;EXCLUDE_DIRS" ${ARGN})
  if(NOT ARG_FORMS_DIR)
    set(ARG_FORMS_DIR forms)
  endif()
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(core_sources "")
  set(forms_sources "")
  foreach(src IN LISTS all_sources)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${src}")
    set(excluded FALSE)
    foreach(dir IN LISTS ARG_EXCLUDE_DIRS)
      if(rel MATCHES "^${dir}/")
        set(excluded TRUE)
      endif()
    endforeach()
    if(excluded)
      continue()
    endif()
    if(rel MATCHES "(^|/)${ARG_FORMS_DIR}/")
      list(APPEND forms_sources "${src}")
    else()
      list(APPEND core_sources "${src}")
    endif()
  endforeach()

  set(target tessaly_${folder})
  list(FILTER core_sources INCLUDE REGEX "\\.(cpp|h)$")
  set(has_cpp "${core_sources}")
  list(FILTER has_cpp INCLUDE REGEX "\\.cpp$")
  if(has_cpp)
    add_library(${target} STATIC ${core_sources})
    tessaly_autogen_follows_sources(${target} ${core_sources})
    set(scope PUBLIC)
  else()
    # A folder whose sources are still to come: headers only, or nothing yet.
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${CMAKE_SOURCE_DIR}" ${ARG_INCLUDE_DIRS})
  target_link_libraries(${target} ${scope} Qt6::Core ${ARG_CORE_DEPS})
  if(ARG_WIDGETS)
    target_link_libraries(${target} ${scope} Qt6::Gui Qt6::Widgets Qt6::PrintSupport ${ARG_FORMS_DEPS})
  endif()

  if(forms_sources)
    add_library(${target}_${ARG_FORMS_DIR} STATIC ${forms_sources})
    tessaly_autogen_follows_sources(${target}_${ARG_FORMS_DIR} ${forms_sources})
    target_link_libraries(${target}_${ARG_FORMS_DIR} PUBLIC ${target} Qt6::Gui Qt6::Widgets Qt6::PrintSupport
                          ${ARG_FORMS_DEPS})
  endif()
endfunction()

# tessaly_sub_library(<name> <subdir> [DEPS ...] [INCLUDE_DIRS ...])
#
# A widget-free library tessaly_<name> made of every .cpp/.h below
# <subdir> of the current folder; the folder's own tessaly_library call
# leaves that sub-folder out with EXCLUDE_DIRS. It links Qt Core only,
# so a window include there fails to build.
function(tessaly_sub_library name subdir)
  cmake_parse_arguments(ARG "" "" "DEPS;INCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.h")
  set(target tessaly_${name})
  set(has_cpp "${sources}")
  list(FILTER has_cpp INCLUDE REGEX "\\.cpp$")
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    tessaly_autogen_follows_sources(${target} ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} "${CMAKE_SOURCE_DIR}" ${ARG_INCLUDE_DIRS})
  target_link_libraries(${target} ${scope} Qt6::Core ${ARG_DEPS})
endfunction()

# tessaly_tests(<folder> [LIBS ...])
#
# One GoogleTest executable per library: every .cpp below tests/<folder>.
# Each test case is registered with CTest on its own, so `ctest -j` runs
# them in parallel.
function(tessaly_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    return()
  endif()
  set(target tessaly_${folder}_tests)
  add_executable(${target} ${sources})
  tessaly_autogen_follows_sources(${target} ${sources})
  set(libs tessaly_${folder})
  foreach(sub forms ui)
    if(TARGET tessaly_${folder}_${sub})
      list(APPEND libs tessaly_${folder}_${sub})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${libs} ${ARG_LIBS} tessaly_testsupport)
  target_compile_definitions(${target} PRIVATE
                             TESSALY_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
                             TESSALY_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
