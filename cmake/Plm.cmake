# Helpers shared by every folder: one static library per folder, one test
# program per folder's tests/.

# plm_library(<target> SOURCES ... [DEPS ...])
function(plm_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
endfunction()

# plm_test(<target> SOURCES ... [DEPS ...] [LABELS ...])
# Tests run headless and each gets its own state folder (CORVINA_HOME is set
# per test by the fixtures, never shared with a user's).
function(plm_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} plm_testsupport GTest::gtest GTest::gmock)
  set(labels unit ${A_LABELS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES LABELS "${labels}"
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PLM_SCREENS_DIR=${PROJECT_BINARY_DIR}/screens")
endfunction()

# Add every direct subfolder that has a CMakeLists.txt, in name order.
# (testsupport first: the tests of every folder link it.)
function(plm_add_subfolders)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/testsupport/CMakeLists.txt)
    add_subdirectory(testsupport)
  endif()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    if(NOT dir STREQUAL "testsupport")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# One test program per tests/*_test.cpp of the current folder, named
# <prefix>_<file>, linked with DEPS.
function(plm_tests_per_file prefix)
  cmake_parse_arguments(A "" "" "DEPS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(t ${tests})
    get_filename_component(stem ${t} NAME_WE)
    plm_test(${prefix}_${stem} SOURCES ${t} DEPS ${A_DEPS} LABELS ${A_LABELS})
  endforeach()
endfunction()
