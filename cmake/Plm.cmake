# Helpers shared by every folder: one static library per folder, one test
# program per folder's tests/.

# Qt's moc runs only for the targets that need it: those whose sources, or
# the headers beside them, declare Q_OBJECT, Q_GADGET or Q_NAMESPACE (looked
# for when CMake configures; configure again after adding the first one to a
# folder). Automatic moc on every target costs a scan and a compile each and
# holds a target's compiles back until all it links is built.
function(plm_moc_if_needed target)
  get_target_property(sources ${target} SOURCES)
  set(files)
  foreach(s ${sources})
    get_filename_component(s ${s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(dir ${s} DIRECTORY)
    file(GLOB headers ${dir}/*.h)
    list(APPEND files ${s} ${headers})
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(f ${files})
    if(EXISTS ${f})
      file(STRINGS ${f} hit REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(hit)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# plm_library(<target> SOURCES ... [DEPS ...])
function(plm_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  plm_moc_if_needed(${name})
endfunction()

# plm_test(<target> SOURCES ... [DEPS ...] [LABELS ...] [SERIAL])
# Tests run headless and each gets its own state folder (CORVINA_HOME is set
# per test by the fixtures, never shared with a user's).
function(plm_test name)
  cmake_parse_arguments(A "SERIAL" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS} plm_testsupport GTest::gtest GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM plm_testsupport)
  plm_moc_if_needed(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    TEST_LIST ${name}_TESTS)
  # The discovery's PROPERTIES flattens list values (two labels or two
  # variables come apart), so the labels and the environment are set on the
  # discovered tests by a script that ctest includes after the discovery.
  set(labels unit ${A_LABELS})
  set(env QT_QPA_PLATFORM=offscreen PLM_SCREENS_DIR=${PROJECT_BINARY_DIR}/screens)
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(GENERATE OUTPUT ${props} CONTENT
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${env}]==] RUN_SERIAL ${A_SERIAL})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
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
    # Timing checks (<name>_timing_test.cpp) run alone, under the slow label.
    if(stem MATCHES "_timing_test$")
      plm_test(${prefix}_${stem} SOURCES ${t} DEPS ${A_DEPS} LABELS ${A_LABELS} slow SERIAL)
    else()
      plm_test(${prefix}_${stem} SOURCES ${t} DEPS ${A_DEPS} LABELS ${A_LABELS})
    endif()
  endforeach()
endfunction()
