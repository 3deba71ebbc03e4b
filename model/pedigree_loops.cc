/*
 * Searches the parent links, with sire and dam indexed by animal, depth first from each start for
 * animals that are their own ancestors. It keeps an explicit stack of frames in place of
 * recursion. An animal is unvisited, on the current path, or done once both its parents are
 * explored. Reaching a parent that is on the path closes a loop, which is copied from the stack.
 */
#include "model/pedigree_loops.h"

#include <algorithm>

std::vector<std::vector<std::uint32_t>> FindAncestorLoops(const std::vector<std::uint32_t>& sire,
                                                         const std::vector<std::uint32_t>& dam,
                                                         std::uint32_t unknown,
                                                         const std::vector<std::uint32_t>& starts,
                                                         std::size_t maxLoops) {
  enum : std::uint8_t { kUnvisited, kOnPath, kDone };
  std::vector<std::uint8_t> state(sire.size(), kUnvisited);
  struct Frame {
    std::uint32_t animal;
    int nextParent;
  };
  std::vector<Frame> path;
  std::vector<std::vector<std::uint32_t>> loops;
  for (std::uint32_t start : starts) {
    // Starts that are unknown or already explored from an earlier start are skipped.
    if (start == unknown || state[start] != kUnvisited) continue;
    state[start] = kOnPath;
    path.push_back({start, 0});
    while (!path.empty()) {
      Frame& top = path.back();
      // nextParent runs 0 (sire), 1 (dam), 2 (both explored); at 2 the animal is done and leaves
      // the path.
      if (top.nextParent == 2) {
        state[top.animal] = kDone;
        path.pop_back();
        continue;
      }
      const std::uint32_t parent = top.nextParent++ == 0 ? sire[top.animal] : dam[top.animal];
      // A done parent's ancestors were all explored without reaching the current path, so it is
      // not searched again.
      if (parent == unknown || state[parent] == kDone) continue;
      if (state[parent] == kUnvisited) {
        state[parent] = kOnPath;
        path.push_back({parent, 0});
        continue;
      }
      // `parent` is already on the path: it is its own ancestor.
      const auto loopStart =
          std::find_if(path.begin(), path.end(), [&](const Frame& f) { return f.animal == parent; });
      std::vector<std::uint32_t> loop;
      for (auto it = loopStart; it != path.end(); ++it) loop.push_back(it->animal);
      loop.push_back(parent);
      loops.push_back(std::move(loop));
      // The search stops once maxLoops loops are found; otherwise it continues, so one animal can
      // close several loops.
      if (loops.size() >= maxLoops) return loops;
    }
  }
  return loops;
}
