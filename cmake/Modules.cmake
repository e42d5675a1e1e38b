# One static library per folder, so a change in one layer rebuilds only what depends on it.
# Sources are globbed: adding a file needs no edit here.
function(plonkwich_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test program per folder under tests/, each case registered with CTest.
function(plonkwich_tests name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  # Every program fails the test in which a required part is missing.
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/RequiredParts.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} testsupport platform_engine GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# Fails the build of `target` when a file of `dir` (a floor of game/) includes from a folder
# outside `allowed` (its own and the floors below it). Runs again whenever one of those files changes.
function(plonkwich_floor_check target dir allowed floors)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/floors/${target}.checked)
  string(REPLACE ";" "|" files_arg "${files}")
  string(REPLACE ";" "|" allowed_arg "${allowed}")
  string(REPLACE ";" " < " floors_arg "${floors}")
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFLOOR=${dir} "-DALLOWED=${allowed_arg}" "-DFILES=${files_arg}"
            "-DGAME_FLOORS=${floors_arg}" -DSTAMP=${stamp} -P ${CMAKE_SOURCE_DIR}/cmake/FloorCheck.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/FloorCheck.cmake
    COMMENT "Checking the includes of game/${dir} against the floors below it"
    VERBATIM)
  add_custom_target(${target}_floor_check DEPENDS ${stamp})
  add_dependencies(${target} ${target}_floor_check)
endfunction()
