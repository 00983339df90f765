# cmake -DBUILD_DIR=DIR -DCOUNTERS=DIR -P reset.cmake: removes the coverage
# counters of earlier runs, those of the runs' own directories first.
file(REMOVE_RECURSE ${COUNTERS})
file(GLOB_RECURSE counters ${BUILD_DIR}/*.gcda)
if(counters)
  file(REMOVE ${counters})
endif()
file(MAKE_DIRECTORY ${COUNTERS})
list(LENGTH counters count)
message(STATUS "${count} files of counters removed")
