#include "rank_normal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <utility>

#include "sort_draws.h"

namespace summary {

// Acklam's rational approximation (relative error 1.15e-9), then one Halley
// step on Phi(x) - p, computed with erfc, which brings it to full precision.
double NormalQuantile(double p) {
  if (!(p > 0.0 && p < 1.0)) {
    if (p == 0.0) return -std::numeric_limits<double>::infinity();
    if (p == 1.0) return std::numeric_limits<double>::infinity();
    return std::numeric_limits<double>::quiet_NaN();
  }
  static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                             1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
  static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                             6.680131188771972e+01, -1.328068155288572e+01};
  static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                             -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
  static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                             3.754408661907416e+00};
  constexpr double kPLow = 0.02425;
  double x;
  if (p < kPLow) {
    const double q = std::sqrt(-2.0 * std::log(p));
    x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  } else if (p <= 1.0 - kPLow) {
    const double q = p - 0.5;
    const double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1.0);
  } else {
    const double q = std::sqrt(-2.0 * std::log1p(-p));
    x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
        ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1.0);
  }
  const double e = 0.5 * std::erfc(-x / std::numbers::sqrt2) - p;
  const double u = e * std::sqrt(2.0 * std::numbers::pi) * std::exp(x * x / 2.0);
  return x - u / (1.0 + x * u / 2.0);
}

namespace {

// Phi^{-1}((r - 3/8) / (S + 1/4)) for the whole ranks r = 1..S. Every
// parameter of a summary has the same number of draws, so the table is
// built once, for all threads, and the ranks of untied draws cost a
// look-up.
std::shared_ptr<const std::vector<double>> WholeRankScores(std::size_t s) {
  static std::mutex lock;
  static std::shared_ptr<const std::vector<double>> table;
  const std::lock_guard<std::mutex> hold(lock);
  if (!table || table->size() != s) {
    table.reset();  // let the old table go before the new one is built
    auto scores = std::make_shared<std::vector<double>>(s);
    for (std::size_t r = 1; r <= s; ++r) (*scores)[r - 1] = NormalQuantile((double(r) - 0.375) / (double(s) + 0.25));
    table = std::move(scores);
  }
  return table;
}

// A draw's key for sorting (OrderedKey in two halves, low first, so that the item
// takes 12 bytes with a 32-bit place) and its place among all the draws,
// chain after chain; after the sort the key's bits hold the draw's score.
template <typename Place>
struct KeyedDraw {
  std::uint32_t low, high;
  Place place;
};

template <typename Place>
std::uint64_t KeyOf(const KeyedDraw<Place>& d) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t key;  // the two halves in one load
    std::memcpy(&key, &d, sizeof key);
    return key;
  } else {
    return std::uint64_t(d.high) << 32 | d.low;
  }
}

template <typename Place, typename Value>
ChainViews RankNormaliseAs(std::span<const ChainView> chains, std::size_t s, WorkingBuffer& buffer,
                           const Value& valueOf) {
  using Item = KeyedDraw<Place>;
  Item* const items = buffer.Take<Item>(s);
  std::size_t at = 0;
  for (const ChainView& chain : chains) {
    for (const double draw : chain) {
      // -0 + 0 is +0: the two zeros are equal draws and get one key.
      const std::uint64_t key = OrderedKey(valueOf(draw) + 0.0);
      items[at] = {std::uint32_t(key), std::uint32_t(key >> 32), Place(at)};
      ++at;
    }
  }
  SortByKey(items, items + s, KeyOf<Place>);

  // Each group of equal keys gets its score, in place of the keys.
  const std::shared_ptr<const std::vector<double>> table = WholeRankScores(s);
  const std::vector<double>& scores = *table;
  for (std::size_t first = 0; first < s;) {
    std::size_t last = first;
    const std::uint64_t key = KeyOf(items[first]);
    while (last + 1 < s && KeyOf(items[last + 1]) == key) ++last;
    // Ties get their average rank; an odd group's is a whole rank.
    const double value =
        (last - first) % 2 == 0
            ? scores[(first + last) / 2]
            : NormalQuantile(((double(first) + double(last)) / 2.0 + 1.0 - 0.375) / (double(s) + 0.25));
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (std::size_t k = first; k <= last; ++k) items[k].high = std::uint32_t(bits >> 32), items[k].low = std::uint32_t(bits);
    first = last + 1;
  }
  // Every score to its draw's place, as a double at the start of the
  // buffer. Scattered over the whole buffer the writes would wait on memory
  // at every step, so the items are first dealt out by the high bits of
  // their places into at most 256 runs (one pass of the radix sort); as
  // the places are 0..S-1, each run then holds the places it covers, a
  // block small enough for the cache. Run by run, in order, the items are
  // copied aside and their scores written to their places: score k takes
  // bytes [8k, 8k + 8), which lie before item k ends, so only items of this
  // run or earlier ones, all read by then, are overwritten.
  const int lowBits = std::max(0, int(std::bit_width(s)) - 8);
  SortByKey(items, items + s, [lowBits](const Item& d) { return std::uint64_t(d.place) >> lowBits; }, 0);
  std::byte* const bytes = reinterpret_cast<std::byte*>(items);
  const std::size_t runLength = std::size_t(1) << lowBits;
  std::vector<Item> run(std::min(s, runLength));
  for (std::size_t begin = 0; begin < s; begin += runLength) {
    const std::size_t count = std::min(runLength, s - begin);
    std::memcpy(run.data(), bytes + begin * sizeof(Item), count * sizeof(Item));
    for (std::size_t k = 0; k < count; ++k) {
      const std::uint64_t score = KeyOf(run[k]);
      std::memcpy(bytes + std::size_t(run[k].place) * sizeof(double), &score, sizeof score);
    }
  }
  const double* const z = std::launder(reinterpret_cast<const double*>(bytes));
  ChainViews ranked;
  at = 0;
  for (const ChainView& chain : chains) {
    ranked.emplace_back(z + at, chain.size());
    at += chain.size();
  }
  return ranked;
}

}  // namespace

ChainViews RankNormalise(std::span<const ChainView> chains, WorkingBuffer& buffer, std::optional<double> foldAbout) {
  std::size_t s = 0;
  for (const ChainView& chain : chains) s += chain.size();
  const bool narrow = s <= std::numeric_limits<std::uint32_t>::max();
  if (foldAbout) {
    const double centre = *foldAbout;
    const auto folded = [centre](double v) { return std::abs(v - centre); };
    return narrow ? RankNormaliseAs<std::uint32_t>(chains, s, buffer, folded)
                  : RankNormaliseAs<std::uint64_t>(chains, s, buffer, folded);
  }
  const auto same = [](double v) { return v; };
  return narrow ? RankNormaliseAs<std::uint32_t>(chains, s, buffer, same)
                : RankNormaliseAs<std::uint64_t>(chains, s, buffer, same);
}

std::vector<std::vector<double>> RankNormalise(const std::vector<std::vector<double>>& chains) {
  WorkingBuffer buffer;
  const ChainViews ranked = RankNormalise(FirstDraws(chains, std::numeric_limits<std::size_t>::max()), buffer);
  std::vector<std::vector<double>> z;
  for (const ChainView& chain : ranked) z.emplace_back(chain.begin(), chain.end());
  return z;
}

}  // namespace summary
