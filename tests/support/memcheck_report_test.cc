// The report of a failing memcheck run: valgrind's first error and where its
// full log is.
#include "memcheck_report.h"

#include <fstream>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// The last line is blank once its prefix is gone, which is what ends the report.
const char invalid_read[] = "==4242== Invalid read of size 1\n"
                            "==4242==    at 0x10A1B2: main (vorl.cc:40)\n"
                            "==4242==  Address 0x0 is not stack'd, malloc'd or (recently) free'd\n"
                            "==4242== \n";
// Two loss records separated by a blank line, so that a test can tell whether reading stops after
// the first.
const char leak[] = "==77== 16 bytes in 1 blocks are definitely lost in loss record 1 of 1\n"
                    "==77==    at 0x48407B4: malloc (vg_replace_malloc.c:381)\n"
                    "==77==    by 0x1091A6: main (vorl.cc:12)\n"
                    "==77== \n"
                    "==77== 8 bytes in 1 blocks are definitely lost in loss record 2 of 2\n"
                    "==77== \n";
const char warning[] =
    "==9== Warning: set address range perms: large range [0x59c7040, 0x159c7040)\n";

TEST(first_memcheck_error, is_the_first_report_without_prefixes) {
  struct row {
    std::string log, error;
  };
  // The expected texts keep the indentation after the prefix: four blanks following "==4242=="
  // become three, because the prefix takes one with it.
  const row rows[] = {
      {"", ""},
      {warning, ""},
      {invalid_read, "Invalid read of size 1\n"
                     "   at 0x10A1B2: main (vorl.cc:40)\n"
                     " Address 0x0 is not stack'd, malloc'd or (recently) free'd\n"},
      {std::string(warning) + "==77== \n" + leak,
       "16 bytes in 1 blocks are definitely lost in loss record 1 of 1\n"
       "   at 0x48407B4: malloc (vg_replace_malloc.c:381)\n"
       "   by 0x1091A6: main (vorl.cc:12)\n"},
      // A report cut short by the end of the log is still reported.
      {"==5== Invalid free() / delete / delete[] / realloc()\n==5==    at 0x1: free\n",
       "Invalid free() / delete / delete[] / realloc()\n   at 0x1: free\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.log);
    EXPECT_EQ(first_memcheck_error(r.log), r.error);
  }
}

TEST(memcheck_log_path, takes_the_log_file_option_with_the_pid) {
  EXPECT_EQ(memcheck_log_path("valgrind -q --log-file=/b/logs/%p.log --error-exitcode=99", 123),
            "/b/logs/123.log");
  // Without %p the path comes back unchanged, whatever the pid.
  EXPECT_EQ(memcheck_log_path("valgrind --log-file=/b/one.log", 123), "/b/one.log");
  EXPECT_EQ(memcheck_log_path("valgrind -q", 123), "");
}

// A fixture log in the build tree, as the wrapper would have written it for
// process 4242. CTest runs the cases in parallel, so each has a log of its own.
class report_memcheck_errors_test : public testing::Test {
protected:
  const std::string dir = VORL_TEST_BINARY_DIR;
  // Members are initialised in the order they are declared, so dir and name must stay above path
  // and wrapper, which are built from them.
  const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string path = dir + "/memcheck_report_test." + name + ".4242.log";
  // With pid 4242 in place of %p this gives the same file as path; the two patterns must be
  // changed together.
  const std::string wrapper = "valgrind -q --error-exitcode=99 --log-file=" + dir +
                              "/memcheck_report_test." + name + ".%p.log --leak-check=full";
  void write_log(const std::string &text) { std::ofstream(path) << text; }
  // Removing a log that was never written just fails, and the result is ignored, so this can run
  // at any time.
  void TearDown() override { std::remove(path.c_str()); }
  static run_result ended_with(int status) {
    run_result result;
    result.exited = true;
    result.status = status;
    return result;
  }
};

TEST_F(report_memcheck_errors_test, an_error_fails_the_test_with_it_and_the_log) {
  write_log(invalid_read);
  // The macro expects exactly one non-fatal failure containing the given text, and keeps that
  // failure from failing this test.
  EXPECT_NONFATAL_FAILURE(
      report_memcheck_errors(wrapper, 4242, ended_with(99)),
      "the first:\nInvalid read of size 1\n   at 0x10A1B2: main (vorl.cc:40)\n");
  // Each use of the macro checks one piece of text, so the report is made a second time to check
  // the path.
  EXPECT_NONFATAL_FAILURE(report_memcheck_errors(wrapper, 4242, ended_with(99)),
                          "full log: " + path);
}

// No assertion is needed: a failure raised by report_memcheck_errors would fail this test by
// itself.
TEST_F(report_memcheck_errors_test, no_error_status_or_no_error_reports_nothing) {
  struct row {
    const char *what;
    std::string log;
    run_result result;
  };
  run_result killed;
  killed.signal = 9;
  // Each row breaks one condition for a report: status 1 is not 99, a killed run has not exited, a
  // warning is not an error, and a missing log reads as empty text.
  const row rows[] = {
      {"the program's own status", invalid_read, ended_with(1)},
      {"killed", invalid_read, killed},
      {"only a warning", warning, ended_with(99)},
      {"no log", "", ended_with(99)},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    // Drops the log of the row before, or the last row would still find the warning's log.
    TearDown();
    if (!r.log.empty())
      write_log(r.log);
    report_memcheck_errors(wrapper, 4242, r.result);
    // Without --error-exitcode there is no status to compare with, so even a log holding an error
    // is left unread.
    report_memcheck_errors("valgrind -q", 4242, r.result);
  }
}
