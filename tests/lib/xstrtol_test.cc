#include "xstrtol.h"

#include <gtest/gtest.h>
