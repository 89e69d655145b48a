# The layout check: no target, test programs included, links or runs a
# target of a folder listed after its own in the README's layout list.
# CMake writes what each target links and builds before itself (the programs
# a test runs) once every folder is read; a test compares that with the
# list (cmake/check_layout.cmake), so that a change of either is checked.

# Every target made below `dir`, with the folders below it.
function(plm_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    plm_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# One line per target: its name, its folder relative to the checkout, and
# the targets of the build it links (also inside generator expressions, as
# the plug-ins name the platform layers their program links) or is built
# after.
function(plm_write_layout_graph file)
  plm_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(text "")
  foreach(t ${targets})
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
    set(raw)
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
      get_target_property(value ${t} ${prop})
      if(value)
        list(APPEND raw ${value})
      endif()
    endforeach()
    string(REGEX MATCHALL "[A-Za-z0-9_.+-]+" words "${raw}")
    set(deps)
    foreach(w ${words})
      if(TARGET ${w} AND w IN_LIST targets AND NOT w STREQUAL t)
        list(APPEND deps ${w})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES deps)
    list(JOIN deps " " deps)
    string(APPEND text "${t}\t${dir}\t${deps}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()

set(PLM_LAYOUT_GRAPH ${PROJECT_BINARY_DIR}/layout_graph.txt)
# After every folder and the calls they put off (the host's plug-ins).
cmake_language(DEFER CALL plm_write_layout_graph ${PLM_LAYOUT_GRAPH})
add_test(NAME layout_links_follow_the_readme
  COMMAND ${CMAKE_COMMAND} -DREADME=${PROJECT_SOURCE_DIR}/README.md -DSOURCE=${PROJECT_SOURCE_DIR}
          -DGRAPH=${PLM_LAYOUT_GRAPH} -P ${PROJECT_SOURCE_DIR}/cmake/check_layout.cmake)
set_tests_properties(layout_links_follow_the_readme PROPERTIES LABELS unit)
