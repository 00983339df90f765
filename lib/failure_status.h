// The exit status the support library ends the process with on a fatal
// failure (memory exhausted, output lost at exit).
#pragma once

extern int failure_status;
