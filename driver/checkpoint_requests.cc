/*
 * Sizes each chain's record of the request it answered, whether it ended, and its snapshot. Writes
 * the checkpoint once every chain has answered the pending request or ended.
 */
#include "driver/checkpoint_requests.h"

void StartCheckpointRequests(CheckpointRequests& c, std::size_t chains) {
  c.deposited.assign(chains, 0);
  c.ended.assign(chains, false);
  c.snapshots.assign(chains, ChainSnapshot{});
}

void WriteIfComplete(CheckpointRequests& c) {
  if (c.written == c.requested) return;
  for (std::size_t k = 0; k < c.snapshots.size(); ++k) {
    if (!c.ended[k] && c.deposited[k] != c.requested) return;
  }
  c.write(c.snapshots);
  c.written = c.requested;
  c.last = std::chrono::steady_clock::now();
}
