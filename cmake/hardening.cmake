# Hardening, as the INTERFACE library vorl_hardening that vorl_defaults
# links: what Debian's dpkg-buildflags gives with hardening=+all, plus stack
# clash protection and control-flow protection where the compiler and the
# target have them. Each flag is probed, so that a target without it
# (control-flow protection is x86 only) still builds.
#
# _FORTIFY_SOURCE works only with optimisation (glibc warns without it) and
# would hide calls from the sanitizers' own checks, so it is left to the
# optimised, uninstrumented configurations.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# Position-independent executables are asked for by vorl_defaults, since a
# static program (the musl build) takes the rest of the hardening but not PIE.
option(VORL_HARDENING "Build with stack protection, fortified calls, PIE and full RELRO" ON)
add_library(vorl_hardening INTERFACE)
if(NOT VORL_HARDENING)
  return()
endif()
check_pie_supported(LANGUAGES C CXX)

# vorl_probe_compile_flag(FLAG...): adds the flags to vorl_hardening where
# the compiler takes them together without a warning.
function(vorl_probe_compile_flag)
  string(MAKE_C_IDENTIFIER "VORL_HAS${ARGN}" result)
  list(JOIN ARGN " " joined)
  check_cxx_compiler_flag("${joined} -Werror" ${result})
  if(${result})
    target_compile_options(vorl_hardening INTERFACE ${ARGN})
  endif()
endfunction()

# vorl_probe_link_flag(FLAG...): adds the linker flags to vorl_hardening where the
# linker takes them without a warning (ld.bfd only warns about a -z keyword
# it does not know).
function(vorl_probe_link_flag)
  string(MAKE_C_IDENTIFIER "VORL_HAS_LINK${ARGN}" result)
  list(JOIN ARGN "," joined)
  check_linker_flag(CXX "LINKER:${joined},--fatal-warnings" ${result})
  if(${result})
    target_link_options(vorl_hardening INTERFACE "LINKER:${joined}")
  endif()
endfunction()

vorl_probe_compile_flag(-fstack-protector-strong)
vorl_probe_compile_flag(-fstack-clash-protection)
vorl_probe_compile_flag(-Wformat -Werror=format-security)
vorl_probe_link_flag(-z,relro)
vorl_probe_link_flag(-z,now)

# A distribution that sets _FORTIFY_SOURCE in its flags (-D_FORTIFY_SOURCE=3,
# or -Wp,-D_FORTIFY_SOURCE=2) keeps its own; otherwise the optimised builds
# take level 2, replacing any that the compiler defines by itself.
set(flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
foreach(config IN ITEMS RELEASE RELWITHDEBINFO MINSIZEREL)
  string(APPEND flags " ${CMAKE_C_FLAGS_${config}} ${CMAKE_CXX_FLAGS_${config}}")
endforeach()
if(NOT VORL_SANITIZE AND NOT VORL_FUZZ AND NOT flags MATCHES "_FORTIFY_SOURCE")
  target_compile_options(vorl_hardening INTERFACE
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

# Control-flow protection marks each object it compiles. The linker marks
# the program only where every object it links carries the mark, and
# Debian 12's C start files (Scrt1.o, crti.o, crtn.o) do not: vorl claims
# neither IBT nor SHSTK there, as is true of it.
vorl_probe_compile_flag(-fcf-protection)

# Arm64's counterpart: return addresses signed (PAC) and indirect branches
# landing only on marked instructions (BTI). The signing works by itself;
# the BTI mark, like the x86 ones, survives the link only where every object
# carries it, and Debian 12's C start files do not, nor have they the
# landing pads that forcing it (-z force-bti) would need: the program their
# start-up code calls indirectly dies of an illegal instruction.
vorl_probe_compile_flag(-mbranch-protection=standard)
