// Runs the built vorl as nobody, a user without privilege.
#pragma once

#include "run_program.h"

#include <string>
#include <vector>

// Runs the built vorl, invoked as plain "vorl" (found on PATH) with args in
// the C locale, as uid and gid 65534 through setpriv. The build tree may sit
// where nobody cannot enter (a CI clone), so it runs a copy in a temporary
// folder that nobody can read, removed afterwards. Needs the privilege to
// change uid; an empty result and the reason in *skip where it cannot.
run_result run_as_nobody(std::vector<std::string> args, std::string *skip);
