// SPDX-License-Identifier: MIT
// What the Wayland benchmarks read of other processes in /proc: their CPU time and their
// children, and the median of their rounds.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// User and system time of a process, in seconds: of all its threads, those that ended too, in
// the kernel's clock ticks (10 ms).
double CpuSeconds(pid_t pid);
// Run time of the threads a process has now, in seconds, from their schedstat (nanoseconds):
// finer, but blind to threads that ended.
double ThreadSeconds(pid_t pid);
// The child of a process that has the given name, or 0.
pid_t ChildNamed(pid_t parent, const std::string& name);
// The middle of the values (the upper of the two middle ones), 0 for none.
double Median(std::vector<double> values);

} // namespace bench
