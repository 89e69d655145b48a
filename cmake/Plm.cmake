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
