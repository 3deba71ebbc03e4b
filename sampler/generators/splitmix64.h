#pragma once
// SplitMix64 (Steele, Lea and Flood; constants as in Vigna's splitmix64.c):
// a 64-bit counter passed through a bijective mixer. Used only to spread a
// seed over the long-period generator's 256-bit state, as its authors advise.
#include <cstdint>

inline std::uint64_t NextSplitMix64(std::uint64_t& counter) {
  counter += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = counter;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
