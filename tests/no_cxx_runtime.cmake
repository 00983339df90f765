# Fails when the binary given as BINARY needs the C++ runtime library: the
# command pays for every library it loads before it execs.
execute_process(COMMAND ldd ${BINARY} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${BINARY} failed")
endif()
if(libraries MATCHES "libstdc\\+\\+|libc\\+\\+")
  message(FATAL_ERROR "${BINARY} links the C++ runtime:\n${libraries}")
endif()
