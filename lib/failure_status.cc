/*
 * Defines the status passed on by fatal exits, 1 unless reassigned.
 */
#include "failure_status.h"

int failure_status = 1;
