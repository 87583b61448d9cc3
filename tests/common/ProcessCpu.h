#pragma once

#include <QtGlobal>

#include <time.h>

// Processor time the whole test process has used so far, in nanoseconds.
inline qint64 ProcessCpuNs()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return qint64(Now.tv_sec) * 1000000000 + Now.tv_nsec;
}
