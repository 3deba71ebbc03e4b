/*
 * Computes inbreeding coefficients for a pedigree listed and numbered in any order. The records
 * are first reduced to one pair of parents per animal, and each animal gets a generation by a
 * search that rejects loops. The animals are then renumbered by generation, so parents come first
 * and full sibs sit together. In that numbering each F is a sum over the animal's ancestors of
 * L(i, j)^2 D(j), and the results are mapped back to the original numbers.
 */
#include "model/inbreeding.h"

#include <algorithm>
#include <cstdio>
#include <queue>
#include <string>
#include <tuple>

#include "io/user_error.h"

namespace {

// The one pair of parents an animal may have; record is the first record that listed it, used in
// error messages.
struct Parents {
  std::int32_t sire = 0, dam = 0;
  std::int32_t record = 0;  // 1-based record that gave them; 0: never listed
};

std::vector<Parents> ParentsOf(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped, const char* file) {
  std::vector<Parents> p(std::size_t(nped) + 1);
  for (std::size_t k = 0; k < pedigree.size(); ++k) {
    const PedigreeRecord& r = pedigree[k];
    Parents& slot = p[std::size_t(r.animal)];
    // A repeat listing with the same parents is accepted; only a different pair is an error.
    if (slot.record != 0 && (slot.sire != r.sire || slot.dam != r.dam)) {
      throw UserError(std::string(file) + ": records " + std::to_string(slot.record) + " and " +
                     std::to_string(k + 1) + ": animal " + std::to_string(r.animal) + " is listed with sire " +
                     std::to_string(slot.sire) + ", dam " + std::to_string(slot.dam) + " and with sire " +
                     std::to_string(r.sire) + ", dam " + std::to_string(r.dam) +
                     "; inbreeding needs one pair of parents per animal");
    }
    slot = Parents{r.sire, r.dam, slot.record != 0 ? slot.record : std::int32_t(k + 1)};
  }
  return p;
}

// Generation of every animal (founders 0; otherwise one more than the older
// parent's), by depth-first search without recursion; a loop is an error.
std::vector<std::int32_t> Generations(const std::vector<Parents>& p, std::int32_t nped, const char* file) {
  std::vector<std::int32_t> generation(std::size_t(nped) + 1, -1);  // -1 unvisited, -2 on the path
  std::vector<std::int32_t> path;
  for (std::int32_t start = 1; start <= nped; ++start) {
    if (generation[std::size_t(start)] >= 0) continue;
    path.push_back(start);
    generation[std::size_t(start)] = -2;
    // Each pass descends into the first parent not yet done and returns to a only when both
    // parents have a generation, so a parent still marked -2 lies on the current path and closes a
    // loop.
    while (!path.empty()) {
      const std::int32_t a = path.back();
      bool descended = false;
      for (const std::int32_t parent : {p[std::size_t(a)].sire, p[std::size_t(a)].dam}) {
        if (parent == 0 || generation[std::size_t(parent)] >= 0) continue;
        if (generation[std::size_t(parent)] == -2) {
          throw UserError(std::string(file) + ": record " + std::to_string(p[std::size_t(a)].record) + ": animal " +
                         std::to_string(parent) + " is its own ancestor (through its descendant " +
                         std::to_string(a) + "); the pedigree must not loop");
        }
        generation[std::size_t(parent)] = -2;
        path.push_back(parent);
        descended = true;
        break;
      }
      if (descended) continue;
      // For example, a founder sire (generation 0) and a dam of generation 2 give generation 3.
      std::int32_t g = 0;
      for (const std::int32_t parent : {p[std::size_t(a)].sire, p[std::size_t(a)].dam})
        if (parent != 0) g = std::max(g, generation[std::size_t(parent)] + 1);
      generation[std::size_t(a)] = g;
      path.pop_back();
    }
  }
  return generation;
}

}  // namespace

std::vector<double> InbreedingCoefficients(const std::vector<PedigreeRecord>& pedigree, std::int32_t nped,
                                           const char* fileName) {
  const std::vector<Parents> parents = ParentsOf(pedigree, nped, fileName);
  const std::vector<std::int32_t> generation = Generations(parents, nped, fileName);

  // Parents before offspring; full sibs next to each other.
  std::vector<std::int32_t> order(static_cast<std::size_t>(nped));
  for (std::int32_t a = 1; a <= nped; ++a) order[std::size_t(a - 1)] = a;
  // A parent's generation is always below its offspring's, so parents sort first; full sibs share
  // a generation and, tied on sire and dam, end up adjacent.
  std::sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
    const Parents& px = parents[std::size_t(x)];
    const Parents& py = parents[std::size_t(y)];
    return std::tie(generation[std::size_t(x)], px.sire, px.dam, x) <
           std::tie(generation[std::size_t(y)], py.sire, py.dam, y);
  });
  // In the new numbering 1 .. nped every parent comes before its offspring.
  std::vector<std::int32_t> position(std::size_t(nped) + 1, 0);
  for (std::int32_t k = 0; k < nped; ++k) position[std::size_t(order[std::size_t(k)])] = k + 1;
  std::vector<std::int32_t> sire(std::size_t(nped) + 1, 0), dam(std::size_t(nped) + 1, 0);
  for (std::int32_t k = 1; k <= nped; ++k) {
    const Parents& p = parents[std::size_t(order[std::size_t(k - 1)])];
    sire[std::size_t(k)] = p.sire != 0 ? position[std::size_t(p.sire)] : 0;
    dam[std::size_t(k)] = p.dam != 0 ? position[std::size_t(p.dam)] : 0;
  }

  std::vector<double> f(std::size_t(nped) + 1, 0.0);    // by new number
  std::vector<double> d(std::size_t(nped) + 1, 1.0);    // Mendelian sampling variances
  std::vector<double> l(std::size_t(nped) + 1, 0.0);    // the row of L being formed
  std::priority_queue<std::int32_t> youngestFirst;
  std::vector<std::int32_t> visited;
  for (std::int32_t i = 1; i <= nped; ++i) {
    const std::int32_t s = sire[std::size_t(i)], m = dam[std::size_t(i)];
    // Done for every animal because D is needed whenever it is an ancestor; its parents have lower
    // numbers, so their F is already final.
    d[std::size_t(i)] = MendelianSamplingVariance(PedigreeRecord{i, s, m}, f.data());
    if (s == 0 || m == 0) continue;  // F = 0 without both parents
    // A full sib of the previous animal copies its F; its D was already computed from the same
    // parents.
    if (i > 1 && s == sire[std::size_t(i - 1)] && m == dam[std::size_t(i - 1)]) {
      f[std::size_t(i)] = f[std::size_t(i - 1)];
      continue;
    }
    double diagonal = 0.0;
    l[std::size_t(i)] = 1.0;
    // The max-heap pops the highest new number first; every offspring of j on a path back to i has
    // a higher number, so l[j] is complete when j is popped.
    youngestFirst.push(i);
    visited.push_back(i);
    while (!youngestFirst.empty()) {
      const std::int32_t j = youngestFirst.top();
      youngestFirst.pop();
      const double lj = l[std::size_t(j)];
      diagonal += lj * lj * d[std::size_t(j)];
      for (const std::int32_t parent : {sire[std::size_t(j)], dam[std::size_t(j)]}) {
        if (parent == 0) continue;
        // Contributions are positive, so a zero marks a first visit and each ancestor is pushed
        // once.
        if (l[std::size_t(parent)] == 0.0) {
          youngestFirst.push(parent);
          visited.push_back(parent);
        }
        l[std::size_t(parent)] += 0.5 * lj;
      }
    }
    // For example, founders a and b, their full sibs c and d, and e from c x d give 0.5 + 2(0.25 x
    // 0.5) + 2(0.25 x 1) = 1.25, so F(e) = 0.25.
    f[std::size_t(i)] = diagonal - 1.0;
    // Only the touched entries are reset, so l is all zero for the next animal without a pass over
    // the whole pedigree.
    for (const std::int32_t j : visited) l[std::size_t(j)] = 0.0;
    visited.clear();
  }

  std::vector<double> byAnimal(std::size_t(nped) + 1, 0.0);
  for (std::int32_t a = 1; a <= nped; ++a) byAnimal[std::size_t(a)] = f[std::size_t(position[std::size_t(a)])];
  return byAnimal;
}

// Element 0 is skipped and the mean divides by nped; an empty vector reports 0 of 0 with mean 0.
std::string InbreedingLine(const std::vector<double>& inbreeding) {
  std::int64_t inbred = 0;
  double sum = 0.0, largest = 0.0;
  for (std::size_t a = 1; a < inbreeding.size(); ++a) {
    if (inbreeding[a] > 0.0) ++inbred;
    sum += inbreeding[a];
    largest = std::max(largest, inbreeding[a]);
  }
  const std::size_t n = inbreeding.empty() ? 0 : inbreeding.size() - 1;
  char text[160];
  std::snprintf(text, sizeof text, " Inbreeding: %lld of %zu animals inbred, mean F %.4f, largest F %.4f",
                static_cast<long long>(inbred), n, n > 0 ? sum / double(n) : 0.0, largest);
  return text;
}
