// The line that ends every usage error of vorl.
#pragma once

#include <string>

inline const std::string try_help = "Try `vorl --help' for more information.\n";
