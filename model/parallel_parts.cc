/*
 * Counts the processors in this process's affinity mask, else hardware_concurrency, clamped to 1
 * .. 16.
 */
#include "model/parallel_parts.h"

#include <sched.h>

int BuildThreads() {
  constexpr int kMost = 16;
  int n = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  if (n <= 0) n = int(std::thread::hardware_concurrency());
  return n < 1 ? 1 : n > kMost ? kMost : n;
}
