#include "run_program.h"

#include <gtest/gtest.h>

TEST(vorl, prints_vorlness) {
  run_result r = run_program(vorl_request({}));
  EXPECT_EQ(r.status, 0) << describe(r);
}
