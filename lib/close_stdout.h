// The exit-time output check: at normal termination standard output and
// standard error are closed, and output lost on standard output is reported
// as "write error" with the exit status turned into failure_status.
#pragma once

#include <stdio.h>

// Closes stream in every case. Returns 0 when its output went through, or
// EOF with errno describing the failure (0 when none is known).
int close_stream_checked(FILE *stream);
// The exit handler, registered with atexit before anything is written.
void close_stdout_at_exit();
// Names the file behind standard output in the write-error message. The
// text is kept by reference, not copied.
void set_output_file_name(const char *file_name);
