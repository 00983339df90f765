// The vorlness of the test process, and whether the kernel lets it lower
// it: what the command's tests compare with and the reason a lowering case
// cannot run.
#pragma once

#include <string>

// The test process's vorlness (getpriority of the process itself).
int current_vorlness();

// The current vorlness as the command prints it: the number and a newline.
std::string current_vorlness_line();

// Why the kernel refuses this process a lower vorlness, or "" where it
// grants one. Asked of the kernel itself, by a forked child that tries to
// lower its own: neither the uid nor the capability sets tell it alone (root
// in a user namespace or without CAP_SYS_NICE is refused, RLIMIT_NICE may
// grant it to anyone).
const std::string &lowering_refused();
