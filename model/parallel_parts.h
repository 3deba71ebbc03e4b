#pragma once
// Work split over threads in contiguous parts, for the steps of the model's
// build that are the same whatever the split: each part writes only what
// belongs to its own range (its rows, its counts), and every sum is formed
// by one part in the order a single thread forms it, so the build gives the
// same doubles in the same places with one thread or many.
#include <cstdint>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// The threads the build uses: the processors this process may run on, at
// most 16.
int BuildThreads();

// [begin, end) in `count` contiguous parts of nearly equal length; part p
// is [Begin(p), Begin(p + 1)).
struct Parts {
  std::int64_t begin = 0;
  std::int64_t end = 0;
  int count = 1;
  std::int64_t Begin(int p) const { return begin + (end - begin) * p / count; }
};

// At most `maxParts` parts, none shorter than `minLength` (one part when the
// range is that short).
inline Parts SplitRange(std::int64_t begin, std::int64_t end, int maxParts, std::int64_t minLength) {
  const std::int64_t length = end > begin ? end - begin : 0;
  std::int64_t count = minLength > 0 ? length / minLength : length;
  if (count > maxParts) count = maxParts;
  if (count < 1) count = 1;
  return Parts{begin, end > begin ? end : begin, int(count)};
}

// Runs work(p, from, to) for every part, part 0 on the calling thread and
// the others on threads of their own (inline when a thread cannot be had),
// and returns when all have ended; the failure of the first failed part is
// then thrown.
template <typename Work>
void RunParts(const Parts& parts, Work&& work) {
  std::vector<std::exception_ptr> errors(std::size_t(parts.count));
  const auto run = [&](int p) {
    try {
      work(p, parts.Begin(p), parts.Begin(p + 1));
    } catch (...) {
      errors[std::size_t(p)] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(std::size_t(parts.count));
  for (int p = 1; p < parts.count; ++p) {
    try {
      threads.emplace_back(run, p);
    } catch (const std::system_error&) {
      run(p);
    }
  }
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}
