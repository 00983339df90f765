# Fails when the binary given as BINARY needs the C++ runtime library: the
# command pays for every library it loads before it execs. READELF is the
# program that reads it; readelf reads an ELF file of any architecture, so
# the check holds for a cross-built binary too, and it never runs the binary
# (as ldd does).
#
# A dynamic binary must name no C++ runtime among its NEEDED libraries; a
# dynamic or static one must hold no symbol of the runtime's own, which is
# what linking a piece of it (-static, -static-libstdc++) leaves behind.
if(NOT READELF)
  set(READELF readelf)
endif()
execute_process(COMMAND ${READELF} --wide --dynamic --syms ${BINARY}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} cannot read ${BINARY}: ${errors}")
endif()
if(NOT listing MATCHES "Symbol table")
  message(FATAL_ERROR "${BINARY} has no symbol table to check (stripped?)")
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${listing}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "\\[(libstdc\\+\\+|libc\\+\\+|libc\\+\\+abi|libsupc\\+\\+)[.]")
    message(FATAL_ERROR "${BINARY} loads the C++ runtime: ${entry}")
  endif()
endforeach()

# Exception handling, operator new and delete, RTTI and guarded statics: what
# every C++ runtime provides and a C program never needs. (__cxa_atexit and
# __cxa_finalize belong to the C library.)
set(runtime_symbols
  "__gxx_personality_v0"
  "__cxa_(allocate_exception|throw|rethrow|begin_catch|end_catch|pure_virtual|guard_acquire)"
  "_ZTVN10__cxxabiv1"
  "_Zn[wa][jmy]"
  "_Zd[la]Pv"
  "_ZSt9terminatev")
list(JOIN runtime_symbols "|" pattern)
string(REGEX MATCHALL "[^\n]* (${pattern})[^\n]*" found "${listing}")
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "${BINARY} holds symbols of the C++ runtime:\n${found}")
endif()
list(LENGTH needed count)
message(STATUS "${BINARY}: ${count} libraries needed, none of them the C++ runtime")
