# An install takes only a build that finished: one that failed, was cut
# short or never ran would install what an earlier build left, or nothing
# at all (or, where a directory stands in the way of the binary, that
# directory). The last step of every build that succeeds, once every other
# target is built, touches build-finished, which depends on the sources
# that installed files are made of; the install refuses, in one line, a
# tree without it or with a source newer than it.
#
# Included before the first install rule, so that the check runs first;
# vorl_finished_build_target() comes after every target is defined.

set(VORL_FINISHED_BUILD_STAMP ${PROJECT_BINARY_DIR}/build-finished)
file(GLOB_RECURSE VORL_INSTALLED_SOURCES LIST_DIRECTORIES false
  ${PROJECT_SOURCE_DIR}/cmake/* ${PROJECT_SOURCE_DIR}/src/* ${PROJECT_SOURCE_DIR}/lib/*
  ${PROJECT_SOURCE_DIR}/po/* ${PROJECT_SOURCE_DIR}/man/* ${PROJECT_SOURCE_DIR}/completion/*
  ${PROJECT_SOURCE_DIR}/packaging/*)
list(APPEND VORL_INSTALLED_SOURCES ${PROJECT_SOURCE_DIR}/CMakeLists.txt ${PROJECT_SOURCE_DIR}/LICENSE)

install(CODE "
  set(stamp [==[${VORL_FINISHED_BUILD_STAMP}]==])
  set(build [==[${PROJECT_BINARY_DIR}]==])
  set(unfinished \"\")
  if(NOT EXISTS \"\${stamp}\")
    set(unfinished ON)
  else()
    set(sources [==[${VORL_INSTALLED_SOURCES}]==])
    foreach(source IN LISTS sources)
      if(\"\${source}\" IS_NEWER_THAN \"\${stamp}\")
        set(unfinished ON)
        break()
      endif()
    endforeach()
  endif()
  if(unfinished)
    # Indented, CMake leaves the line as it is, unwrapped.
    message(FATAL_ERROR \" no finished build in \${build} to install: run cmake --build \${build} until it succeeds\")
  endif()
")

function(vorl_finished_build_target)
  set(targets)
  set(directories ${PROJECT_SOURCE_DIR})
  while(directories)
    list(POP_FRONT directories directory)
    get_property(here DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(below DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${here})
    list(APPEND directories ${below})
  endwhile()
  add_custom_command(OUTPUT ${VORL_FINISHED_BUILD_STAMP}
    COMMAND ${CMAKE_COMMAND} -E touch ${VORL_FINISHED_BUILD_STAMP}
    DEPENDS ${VORL_INSTALLED_SOURCES} $<TARGET_FILE:vorl>
    COMMENT "The build is finished"
    VERBATIM)
  add_custom_target(vorl_finished_build ALL DEPENDS ${VORL_FINISHED_BUILD_STAMP})
  foreach(target IN LISTS targets)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    get_target_property(type ${target} TYPE)
    # The build's own custom targets are named vorl_...; the others
    # (update-po, CTest's dashboards) are run by hand, never by a build.
    if(excluded OR type STREQUAL "INTERFACE_LIBRARY" OR target STREQUAL "vorl_finished_build"
       OR (type STREQUAL "UTILITY" AND NOT target MATCHES "^vorl_"))
      continue()
    endif()
    add_dependencies(vorl_finished_build ${target})
  endforeach()
endfunction()
