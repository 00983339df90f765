# A memcheck run of the command-level tests: the test programs that run the
# built vorl, run again with the harness starting vorl under valgrind (see
# run_program.cc), each case a test of its own (memcheck.SUITE.CASE) so that
# ctest -j spreads them. An invalid access or a definite leak makes vorl end
# with status 99, which fails the case; the reports are in wrapper-logs/ in
# the build tree. Valgrind and AddressSanitizer exclude each other, so the
# sanitizer build has no such run.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  vorl_skipped_test(memcheck
    "skipped: valgrind runs programs of this machine only, not those run by ${CMAKE_CROSSCOMPILING_EMULATOR}")
elseif(VORL_MUSL)
  vorl_skipped_test(memcheck
    "skipped: in a static program valgrind cannot replace malloc and free, so it sees no leak")
elseif(NOT VORL_SANITIZE)
  vorl_first_missing(missing valgrind)
  if(missing)
    vorl_missing_tool_test(memcheck valgrind)
  else()
    set(log_dir ${CMAKE_CURRENT_BINARY_DIR}/wrapper-logs)
    file(MAKE_DIRECTORY ${log_dir})
    set(wrapper "${VORL_TOOL_valgrind} -q --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite --trace-children=no --log-file=${log_dir}/%p.log")
    foreach(program vorl_test hostile_operands_test usage_test
            close_stdout_test version_banner_test)
      if(TARGET ${program})
        vorl_add_cases(${program} PREFIX memcheck. WRAPPER "${wrapper}" TIMEOUT 900)
      endif()
    endforeach()
  endif()
endif()
