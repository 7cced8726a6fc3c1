// The processor time the program has used, in Windows terms (GetProcessTimes), for --stats.
#pragma once

#include <sys/time.h>

#define RUSAGE_SELF 0
struct rusage {
  timeval ru_utime, ru_stime;
};
int getrusage(int who, rusage* usage);
