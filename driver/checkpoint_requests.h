#pragma once
// Checkpoints of all chains together. At the end of a cycle, once the
// interval has passed, a new checkpoint is asked for; each chain leaves a
// snapshot of itself at the end of its next cycle (a chain that has ended
// leaves its final state), and the chain that completes the set writes the
// file. The chains never wait for each other except while it is written.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "driver/checkpoint.h"

struct CheckpointRequests {
  double intervalSeconds = 0.0;  // 0: no checkpoints
  std::function<void(const std::vector<ChainSnapshot>&)> write;
  std::mutex mutex;
  std::int64_t requested = 0, written = 0;
  std::vector<std::int64_t> deposited;  // the request each chain's snapshot answers
  std::vector<bool> ended;
  std::vector<ChainSnapshot> snapshots;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

// Ready for `chains` chains, none of which has left a snapshot.
void StartCheckpointRequests(CheckpointRequests& c, std::size_t chains);

// Writes the checkpoint when every chain has answered the last request.
void WriteIfComplete(CheckpointRequests& c);

// At the end of chain k's cycle: asks for a checkpoint once the interval
// has passed, and leaves `snapshot()` when one is asked for and the chain
// has not answered it yet (the snapshot is taken only then).
template <typename Snapshot>
void CheckpointAtCycleEnd(CheckpointRequests& c, std::size_t k, Snapshot&& snapshot) {
  if (c.intervalSeconds <= 0.0) return;
  std::lock_guard<std::mutex> lock(c.mutex);
  const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - c.last).count();
  if (c.written == c.requested && since >= c.intervalSeconds) ++c.requested;
  if (c.written == c.requested || c.deposited[k] == c.requested) return;
  c.snapshots[k] = snapshot();
  c.deposited[k] = c.requested;
  WriteIfComplete(c);
}

// At the end of chain k: its final state answers every later request. When
// the last chain ends, a checkpoint of every final state is written: it
// stays until the run's last file is whole, so a run whose final writes
// fail is completed by --resume without sampling again.
template <typename Snapshot>
void CheckpointAtChainEnd(CheckpointRequests& c, std::size_t k, Snapshot&& snapshot) {
  if (c.intervalSeconds <= 0.0) return;
  std::lock_guard<std::mutex> lock(c.mutex);
  c.snapshots[k] = snapshot();
  c.ended[k] = true;
  bool all = true;
  for (bool e : c.ended) all = all && e;
  if (all && c.written == c.requested) ++c.requested;
  WriteIfComplete(c);
}
