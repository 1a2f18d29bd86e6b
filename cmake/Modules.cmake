# Every folder under Classes/ is one static library, navarel_<FOLDER>, made of
# the sources in that folder (and in the back-end folders passed as EXTRA).
# Tests, tools and benchmarks link only the modules they need, so a module can
# be built and tested while another one is still being written.
#
# Modules are declared bottom-up: a module may depend only on modules declared
# before it, so the folders depend on each other one way. Each module links
# its dependencies PRIVATE, and its sources may include only headers of its
# own folder and of the folders it reaches through DEPENDS; a source that
# includes anything else stops the configuration, so a new cycle or an
# undeclared dependency never builds.
function(navarel_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;EXTRA;EXCLUDE;LIBRARIES" ${ARGN})
  set(folders ${name})
  foreach(folder IN LISTS ARG_EXTRA)
    list(APPEND folders ${name}/${folder})
  endforeach()
  set(sources)
  set(headers)
  foreach(folder IN LISTS folders)
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB folder_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${folder_sources})
    list(APPEND headers ${folder_headers})
  endforeach()
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${excluded})
    list(REMOVE_ITEM headers ${CMAKE_CURRENT_SOURCE_DIR}/${name}/${excluded})
  endforeach()

  set(reach ${name})
  foreach(dependency IN LISTS ARG_DEPENDS)
    get_property(dependency_reach GLOBAL PROPERTY NAVAREL_REACH_${dependency})
    if(NOT dependency_reach)
      message(FATAL_ERROR "navarel_${name} depends on ${dependency}, which is not a module declared before it")
    endif()
    list(APPEND reach ${dependency_reach})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set_property(GLOBAL PROPERTY NAVAREL_REACH_navarel_${name} ${reach})
  navarel_check_includes(${name} "${reach}" ${sources} ${headers})

  set(target navarel_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} ${ARG_LIBRARIES})
endfunction()

# Stops the configuration when one of the files includes a header of a folder
# under Classes/ that the module does not reach.
function(navarel_check_includes name reach)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} includes REGEX "^#include \"[A-Z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([A-Z]+)/.*" "\\1" folder "${line}")
      if(NOT folder IN_LIST reach)
        file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
        message(FATAL_ERROR "${shown} includes a header of ${folder}, which navarel_${name} does not depend on")
      endif()
    endforeach()
  endforeach()
endfunction()

# One test program per folder under tests/, linked with the modules given.
function(navarel_test_folder folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target tests_${folder})
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS} navarel_test_support GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE NAVAREL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  gtest_discover_tests(${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()
