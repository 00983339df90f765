// Failures that a real kernel does not produce on demand, injected at the
// system-call level: strace -e inject= runs the command and follows it
// across its exec.
#pragma once

#include "run_program.h"

#include <string>
#include <vector>

// Why strace cannot inject faults here, or "" where it can: it is not
// installed, or the kernel refuses it ptrace (a seccomp filter, a container
// without it, a process already traced).
const std::string &strace_unusable();

// The words that start strace with the fault (strace's inject= argument)
// before a command, its own output discarded.
std::vector<std::string> strace_with_fault(const std::string &fault);

// The request that runs the built vorl as plain "vorl" (found on PATH) with
// args under strace, the fault injected, in the C locale.
run_request fault_request(const std::string &fault, std::vector<std::string> args);

// Runs fault_request(fault, args).
run_result run_with_fault(const std::string &fault, std::vector<std::string> args);
