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

# Nearly every source reads Qt's strings and containers: about 100,000 lines
# that cost most of its compile. They are compiled once, by a small target of
# each kind (static libraries; position-independent parts with hidden
# symbols), and reused by every library of that kind.
set(PLM_PCH_HEADERS <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QString> <QStringList>
    <QVariant> <algorithm> <functional> <map> <memory> <optional> <vector>)

# clang writes the headers' modification times into a precompiled header, and
# a clone's files are all new: without them, the compiler cache serves the
# compiles that use the header in a clone in any folder.
function(plm_pch_without_times target)
  target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

function(plm_pch_host name)
  set(src ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// The precompiled header's own source.\n")
  add_library(${name} STATIC ${src})
  target_link_libraries(${name} PRIVATE Qt6::Core)
  target_precompile_headers(${name} PRIVATE ${PLM_PCH_HEADERS})
  plm_pch_without_times(${name})
endfunction()

plm_pch_host(plm_pch_library)
plm_pch_host(plm_pch_module)
set_target_properties(plm_pch_module PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)

# The library headers every test reads, compiled once without optimisation,
# as the tests are, and reused by each test program (ours stay out: a test
# sees only what it includes of them).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/plm_pch_test.cpp CONTENT "// The tests' precompiled header's own source.\n")
add_library(plm_pch_test STATIC ${CMAKE_BINARY_DIR}/plm_pch_test.cpp)
target_link_libraries(plm_pch_test PRIVATE GTest::gtest Qt6::Core)
target_compile_options(plm_pch_test PRIVATE -O0)
target_precompile_headers(plm_pch_test PRIVATE <gtest/gtest.h> <QDateTime> <QString> <QStringList> <QTemporaryDir>)
plm_pch_without_times(plm_pch_test)

# Reuse the precompiled header of the given host target.
function(plm_use_pch target host)
  target_link_libraries(${target} PRIVATE Qt6::Core)
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# plm_library(<target> SOURCES ... [DEPS ...])
function(plm_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  plm_batches(${name} ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  plm_use_pch(${name} plm_pch_library)
  plm_moc_if_needed(${name})
endfunction()

# The sources of `target` compiled in batches of up to PLM_BATCH_SIZE,
# spread evenly over as few batches as that allows: each batch is one
# generated file that includes its sources by their paths below the source
# folder, so that the headers they share are read, and the inline functions
# and templates they share are compiled, once per batch, and the compiler
# cache serves a clone in any folder. The sources stay in the target, not
# compiled on their own. Names local to a source file must therefore differ
# from those of the other sources of its target. A source that two targets
# of a folder compile is in a batch of each (a source is compiled on its own
# in none). A source with flags of its own is compiled on its own (set its
# properties before its target is made), as is one that names its table's
# fields in an unscoped enum of its own at file level: its neighbours name
# the same fields alike. With PLM_BATCH off every source compiles on its
# own, so that compile_commands.json names each source with its flags (for
# editors' tooling).
# Large batches make a build from nothing faster (CI's, on a new machine:
# .ci/run sets PLM_BATCH_SIZE=24 in the environment), but an edit recompiles
# its whole batch; a working build keeps batches of eight.
option(PLM_BATCH "Compile the sources in batches" ON)
if(DEFINED ENV{PLM_BATCH_SIZE})
  set(plm_batch_size_default $ENV{PLM_BATCH_SIZE})
else()
  set(plm_batch_size_default 8)
endif()
set(PLM_BATCH_SIZE ${plm_batch_size_default} CACHE STRING "The most sources one batch compiles")
function(plm_batches target)
  if(NOT PLM_BATCH)
    return()
  endif()
  set(cpp)
  foreach(src ${ARGN})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(defs ${src} COMPILE_DEFINITIONS)
    get_source_file_property(opts ${src} COMPILE_OPTIONS)
    get_source_file_property(nopch ${src} SKIP_PRECOMPILE_HEADERS)
    if(defs OR opts OR nopch)
      continue()
    endif()
    file(STRINGS ${abs} fields REGEX "^enum ")
    list(FILTER fields EXCLUDE REGEX "^enum class ")
    if(fields)
      continue()
    endif()
    set_source_files_properties(${src} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND cpp ${abs})
  endforeach()
  list(LENGTH cpp total)
  if(total EQUAL 0)
    return()
  endif()
  math(EXPR count "(${total} + ${PLM_BATCH_SIZE} - 1) / ${PLM_BATCH_SIZE}")
  set(batches)
  set(first 0)
  foreach(batch RANGE 1 ${count})
    # Batch `batch` ends where its even share of the sources does.
    math(EXPR end "${total} * ${batch} / ${count}")
    set(text "")
    foreach(i RANGE ${first} ${end})
      if(i EQUAL end)
        break()
      endif()
      list(GET cpp ${i} abs)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
      string(APPEND text "#include \"${rel}\"\n")
    endforeach()
    math(EXPR index "${batch} - 1")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batch${index}.cpp)
    file(GENERATE OUTPUT ${file} CONTENT "${text}")
    list(APPEND batches ${file})
    set(first ${end})
  endforeach()
  target_sources(${target} PRIVATE ${batches})
endfunction()

# plm_test(<target> SOURCES ... [DEPS ...] [LABELS ...] [TIMING] [BELOW_FIXTURE])
# Tests run headless and each gets its own state folder (CORVINA_HOME is set
# per test by the fixtures, never shared with a user's). The tests' own code
# is compiled without optimisation, which halves its compile; the code it
# tests keeps its libraries' flags. A TIMING program (a timing check) is
# compiled as the product is and runs alone under the slow label. The tests
# link the shared fixture (platform/testsupport), except BELOW_FIXTURE
# those of the layers it stands on, which have GoogleTest's own main.
function(plm_test name)
  cmake_parse_arguments(A "TIMING;BELOW_FIXTURE" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  plm_batches(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(A_BELOW_FIXTURE)
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} plm_testsupport GTest::gtest GTest::gmock)
  endif()
  if(A_TIMING)
    set(A_SERIAL TRUE)
    list(APPEND A_LABELS slow)
    plm_use_pch(${name} plm_pch_library)
  else()
    set(A_SERIAL FALSE)
    target_compile_options(${name} PRIVATE -O0)
    target_precompile_headers(${name} REUSE_FROM plm_pch_test)
  endif()
  plm_moc_if_needed(${name})
  set(labels unit ${A_LABELS})
  set(env QT_QPA_PLATFORM=offscreen PLM_SCREENS_DIR=${PROJECT_BINARY_DIR}/screens)
  if(PLM_SANITIZE AND "slow" IN_LIST A_LABELS)
    # The sanitizer stage runs no slow test (they ran in the normal build):
    # a program of slow tests only is not built there unless asked for.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(PLM_SANITIZE)
    # Under the sanitizers a process costs about a second to start and end
    # (relocations, the leak check), more than most tests take: the program
    # runs its tests in a few processes, each a share of them (GoogleTest's
    # shards; the output names every test). Tests of one process also show
    # what one leaves behind for the next. A shard whose leak checker itself
    # crashes at the end runs once more (scripts/sanitizer_shard.sh).
    list(LENGTH A_SOURCES files)
    set(shards 4)
    if(files LESS shards)
      set(shards ${files})
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
      set(test ${name}_${shard})
      add_test(NAME ${test} COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/sanitizer_shard.sh $<TARGET_FILE:${name}>
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
      set_tests_properties(${test} PROPERTIES LABELS "${labels}" RUN_SERIAL ${A_SERIAL}
        ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
    endforeach()
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    TEST_LIST ${name}_TESTS)
  # The discovery's PROPERTIES flattens list values (two labels or two
  # variables come apart), so the labels and the environment are set on the
  # discovered tests by a script that ctest includes after the discovery.
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(GENERATE OUTPUT ${props} CONTENT
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${env}]==] RUN_SERIAL ${A_SERIAL})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()

# Add every direct subfolder that has a CMakeLists.txt, in name order.
function(plm_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  list(SORT children)
  foreach(child ${children})
    get_filename_component(dir ${child} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# plm_folder_tests(<prefix> [DEPS ...] [LABELS ...] [EXCLUDE <glob> ...]):
# one test program, <prefix>_tests, of every tests/*_test.cpp of the current
# folder, linked with DEPS; the timing checks (*_timing_test.cpp) make
# <prefix>_timing_tests, which runs alone under the slow label. EXCLUDE
# leaves out the files tests/<glob>_test.cpp that another program takes.
# (ctest still runs and lists every test case on its own.)
function(plm_folder_tests prefix)
  cmake_parse_arguments(A "" "" "DEPS;LABELS;EXCLUDE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  foreach(glob ${A_EXCLUDE})
    file(GLOB excluded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${glob}_test.cpp)
    if(excluded)
      list(REMOVE_ITEM tests ${excluded})
    endif()
  endforeach()
  set(timing ${tests})
  list(FILTER timing INCLUDE REGEX "_timing_test\\.cpp$")
  list(FILTER tests EXCLUDE REGEX "_timing_test\\.cpp$")
  if(tests)
    plm_test(${prefix}_tests SOURCES ${tests} DEPS ${A_DEPS} LABELS ${A_LABELS})
  endif()
  if(timing)
    plm_test(${prefix}_timing_tests SOURCES ${timing} DEPS ${A_DEPS} LABELS ${A_LABELS} TIMING)
  endif()
endfunction()

# plm_x_server_test(<name> SCREENS <folder> PROGRAMS "<program>::<filter>" ...):
# test programs run again, one after the other, on an X server of their own
# (xvfb-run) with the xcb platform (scripts/on_x_server.sh), pictures in
# <folder>. One X server at a time: xvfb-run -a may give two that start at
# once the same display. Not in the sanitizer build: the X client
# libraries' own allocations at exit are not ours to judge; the same tests
# run there offscreen.
function(plm_x_server_test name)
  cmake_parse_arguments(A "" "SCREENS" "PROGRAMS" ${ARGN})
  find_program(PLM_XVFB_RUN xvfb-run)
  if(NOT PLM_XVFB_RUN OR PLM_SANITIZE)
    if(NOT PLM_XVFB_RUN)
      message(STATUS "xvfb-run not found: ${name} does not run (scripts/deps.sh installs it)")
    endif()
    return()
  endif()
  add_test(NAME ${name}
    COMMAND ${PLM_XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${PROJECT_SOURCE_DIR}/scripts/on_x_server.sh ${A_PROGRAMS}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
  set_tests_properties(${name} PROPERTIES
    LABELS "gui;xvfb"
    ENVIRONMENT "PLM_SCREENS_DIR=${A_SCREENS}"
    RESOURCE_LOCK xserver
    TIMEOUT 600)
endfunction()

# The tests find programs, libraries and data by paths relative to the build
# folder and the source tree (testsupport::buildPath and sourcePath), so
# that their compiles are the same in every checkout and the compiler cache
# serves a clone in another folder.
# plm_test_built_file(<test> <macro> <target>): <macro> names <target>'s
# file, which is built before the test.
function(plm_test_built_file test macro target)
  add_dependencies(${test} ${target})
  target_compile_definitions(${test} PRIVATE
    "${macro}=\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${PROJECT_BINARY_DIR}>\"")
endfunction()

# plm_test_source_file(<test> <macro> <path>): <macro> names <path> (relative
# to the current source folder) in the source tree.
function(plm_test_source_file test macro path)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${path})
  target_compile_definitions(${test} PRIVATE "${macro}=\"${rel}\"")
endfunction()

# Shared libraries that a program links or loads at run time (Dravick,
# Portiva, the plug-ins) and the static parts built into them stand on the
# platform layers of the program that hosts them: a library leaves the
# layers' symbols to its program, so that the program, the libraries and
# the layers' state (the class table, the message-box presenter, the clock)
# are one. Only programs link the layers themselves.
function(plm_platform_from_program target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} INTERFACE "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${lib}>")
  endforeach()
endfunction()

function(plm_module_properties target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# plm_module_part(<target> SOURCES ... [DEPS ...] [PLATFORM ...]): a static,
# position-independent library with private symbols, built into the shared
# libraries that link it. DEPS are linked as usual (Qt, other parts);
# PLATFORM names the platform layers it calls.
function(plm_module_part name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PLATFORM" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  plm_batches(${name} ${A_SOURCES})
  plm_module_properties(${name})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  plm_platform_from_program(${name} ${A_PLATFORM})
  plm_use_pch(${name} plm_pch_module)
  plm_moc_if_needed(${name})
endfunction()

# plm_shared_module(<target> SOURCES ... [DEPS ...] [PLATFORM ...]
# [OUTPUT_NAME name]): a shared library that exports only what its code
# marks for export.
function(plm_shared_module name)
  cmake_parse_arguments(A "" "OUTPUT_NAME" "SOURCES;DEPS;PLATFORM" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  plm_batches(${name} ${A_SOURCES})
  plm_module_properties(${name})
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  plm_platform_from_program(${name} ${A_PLATFORM})
  plm_use_pch(${name} plm_pch_module)
  plm_moc_if_needed(${name})
endfunction()

# plm_hosting_program(<target> LAYERS ...): a program that loads shared
# libraries of the suite at run time. It carries every object of the
# layers, also what it does not call itself, and exports them, so that a
# library loaded later finds them.
function(plm_hosting_program target)
  cmake_parse_arguments(A "" "" "LAYERS" ${ARGN})
  foreach(layer ${A_LAYERS})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${layer}>)
  endforeach()
  target_link_libraries(${target} PRIVATE ${A_LAYERS})
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
endfunction()

# The platform layers a plug-in may call: the host program carries them all
# and exports them, so that a plug-in library finds them there (a plug-in
# that calls another layer adds it here).
set(PLM_HOST_LAYERS platform_host platform_com platform_rlx platform_registry platform_resources platform_msgbox
    platform_imagekit platform_mci platform_oledate platform_locale platform_system platform_errors platform_shell)

# A library linked with this feature is loaded with the program even when
# the program calls none of its functions (the linker would leave it out).
set(CMAKE_LINK_LIBRARY_USING_PLM_LOADED "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_PLM_LOADED_SUPPORTED TRUE)

# plm_host_strings(<target>): the host's string tables (platform/host/strings),
# built into <target> as the module the plug-ins read the host's texts from:
# the host program and the programs that host the plug-ins in tests.
function(plm_host_strings target)
  set(dir ${PROJECT_SOURCE_DIR}/platform/host)
  qt_add_resources(${target} "${target}_host_strings" PREFIX "/modules/cvn50.exe" BASE ${dir}
    FILES ${dir}/strings/0409.txt ${dir}/strings/0407.txt)
endfunction()

# plm_plugin(<target> OUTPUT_NAME <name> ENTRY <source> PART <target>
#            [DEPS ...] [RESOURCES ...] [HOSTED_TESTS <glob>]):
# a plug-in library that the host loads at run time: its entry point with
# its static part, its string tables and pictures (RESOURCES, below the
# folder resources) built in as the module <name>.dll. The tests
# tests/<glob>_test.cpp (which the folder's plm_folder_tests leaves out) make
# <target>_hosted_tests (its timing checks <target>_hosted_timing_tests), a
# hosting program with the host's layers and strings (and the registry values
# for tests) that loads the library from PLM_PLUGIN_PATH as the host does.
# The program links that library
# too, so that the loader gives back the copy already loaded: the tests
# reach the classes the library exports for them (PLUGIN_EXPORT) in it, and
# no class of the plug-in is in the process twice. The part and DEPS are the
# library's own: a program that links it gets none of them. The platform
# layers its part calls are named by the part (PLATFORM of plm_module_part).
function(plm_plugin name)
  cmake_parse_arguments(A "" "OUTPUT_NAME;ENTRY;PART;HOSTED_TESTS"
                        "DEPS;RESOURCES" ${ARGN})
  plm_shared_module(${name} OUTPUT_NAME ${A_OUTPUT_NAME} SOURCES ${A_ENTRY})
  target_link_libraries(${name} PRIVATE ${A_PART} ${A_DEPS})
  string(TOLOWER ${A_OUTPUT_NAME} module)
  list(TRANSFORM A_RESOURCES PREPEND resources/)
  qt_add_resources(${name} "${name}" PREFIX "/modules/${module}.dll" BASE resources FILES ${A_RESOURCES})
  if(NOT A_HOSTED_TESTS)
    return()
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${A_HOSTED_TESTS}_test.cpp)
  set(timing ${tests})
  list(FILTER timing INCLUDE REGEX "_timing_test\\.cpp$")
  list(FILTER tests EXCLUDE REGEX "_timing_test\\.cpp$")
  foreach(kind tests timing)
    if(NOT ${kind})
      continue()
    endif()
    if(kind STREQUAL "timing")
      set(test ${name}_hosted_timing_tests)
      set(timing_flag TIMING)
    else()
      set(test ${name}_hosted_tests)
      set(timing_flag)
    endif()
    plm_test(${test} SOURCES ${${kind}} DEPS "$<LINK_LIBRARY:PLM_LOADED,${name}>" platform_registry_testing Qt6::Widgets
             ${timing_flag})
    plm_test_built_file(${test} PLM_PLUGIN_PATH ${name})
    plm_hosting_program(${test} LAYERS ${PLM_HOST_LAYERS})
    plm_host_strings(${test})
  endforeach()
endfunction()
