/*
 * Turns a memcheck log into a test failure. The wrapper's option words give both the exit status
 * that signals an error and the log's path; only when the run ended with that status is the log
 * read and its first report extracted. Without such a status, or without a report in the log,
 * nothing is raised.
 */
#include "memcheck_report.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

// The value of the wrapper's word --NAME=VALUE, or "" without one.
static std::string option_value(const std::string &wrapper, const std::string &name) {
  std::istringstream words(wrapper);
  const std::string prefix = "--" + name + "=";
  for (std::string word; words >> word;)
    if (word.rfind(prefix, 0) == 0)
      return word.substr(prefix.size());
  return "";
}

// A log line without its "==PID== " prefix.
static std::string body_of(const std::string &line) {
  if (line.rfind("==", 0) != 0)
    return line;
  // The search starts at 2 to pass the opening "==": in "==77==    at" it finds index 4, and the
  // text from index 7 keeps three blanks of indentation.
  const size_t end = line.find("== ", 2);
  return end == std::string::npos ? "" : line.substr(end + 3);
}

std::string first_memcheck_error(const std::string &log_text) {
  std::istringstream lines(log_text);
  std::string error;
  for (std::string line; std::getline(lines, line);) {
    const std::string body = body_of(line);
    const bool blank = body.find_first_not_of(' ') == std::string::npos;
    // Blank lines and warnings are skipped only until a report has begun; after that a blank line
    // ends it.
    if (error.empty() && (blank || body.rfind("Warning:", 0) == 0))
      continue;
    if (blank)
      break;
    error += body + "\n";
  }
  return error;
}

std::string memcheck_log_path(const std::string &wrapper, pid_t pid) {
  std::string path = option_value(wrapper, "log-file");
  const size_t at = path.find("%p");
  if (at != std::string::npos)
    path.replace(at, 2, std::to_string(pid));
  return path;
}

void report_memcheck_errors(const std::string &wrapper, pid_t pid, const run_result &result) {
  const std::string status = option_value(wrapper, "error-exitcode");
  // The status is compared as text, so "99" matches an exit with 99.
  if (status.empty() || !result.exited || std::to_string(result.status) != status)
    return;
  const std::string path = memcheck_log_path(wrapper, pid);
  std::ifstream log(path);
  std::stringstream text;
  text << log.rdbuf();
  const std::string error = first_memcheck_error(text.str());
  if (!error.empty())
    ADD_FAILURE() << "memcheck found an error in vorl; the first:\n"
                  << error << "full log: " << path;
}
