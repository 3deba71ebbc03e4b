#pragma once
// Deviates computed ahead of the sweep. The generator's states do not depend
// on the data, so the coming uniforms, and the normal deviates XNOR would make
// of them, can be formed in a batch by the very same functions, giving the
// same doubles. The sweep then finds its normal deviate ready instead of
// waiting for a logarithm and a square root. Consumers take the numbers in
// exactly the order they would have drawn them: a normal deviate (XNOR) or a
// uniform (CHIN) uses up the next buffered number either way.
//
// With DeviateKind::kExact the normal deviates are the exact inverse normal
// of the same uniforms instead of the approximation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sampler/deviate_kind.h"
#include "sampler/deviates.h"
#include "sampler/exact_normal.h"

template <typename Generator>
struct DeviateBuffer {
  Generator generator;   // state after the last buffered number
  Generator chunkStart;  // state before the first number of the buffer
  std::vector<double> uniform;
  std::vector<double> normal;
  std::size_t next = 0;
  std::size_t filled = 0;
  DeviateKind kind = DeviateKind::kApproximate;
  std::uint64_t consumedBefore = 0;  // numbers taken from earlier buffers
};

template <typename Generator>
DeviateBuffer<Generator> MakeDeviateBuffer(const Generator& generator, std::size_t capacity = 2048,
                                           DeviateKind kind = DeviateKind::kApproximate) {
  DeviateBuffer<Generator> d;
  d.kind = kind;
  d.generator = generator;
  d.chunkStart = generator;
  d.uniform.assign(capacity, 0.0);
  d.normal.assign(capacity, 0.0);
  return d;
}

template <typename Generator>
void Refill(DeviateBuffer<Generator>& d) {
  d.consumedBefore += d.next;
  d.chunkStart = d.generator;
  const std::size_t n = d.uniform.size();
  double* uniform = d.uniform.data();
  double* normal = d.normal.data();
  bool inRange = true;
  for (std::size_t k = 0; k < n; ++k) {
    const double u = NextUniform(d.generator);
    inRange = inRange && u > 0.0 && u < 1.0;
    uniform[k] = u;
  }
  if (!inRange) InternalError("the random generator produced a uniform deviate outside (0, 1)");
  if (d.kind == DeviateKind::kExact) {
    for (std::size_t k = 0; k < n; ++k) normal[k] = ExactInverseNormal(uniform[k]);
  } else {
    // NormalFromUniform in three passes: the first and last run as vector loops.
    for (std::size_t k = 0; k < n; ++k) normal[k] = TailArgument(uniform[k]);
    for (std::size_t k = 0; k < n; ++k) normal[k] = std::log(normal[k]);
    for (std::size_t k = 0; k < n; ++k) normal[k] = NormalFromTail(uniform[k], normal[k]);
  }
  d.next = 0;
  d.filled = n;
}

template <typename Generator>
inline double NextUniform(DeviateBuffer<Generator>& d) {
  if (d.next == d.filled) Refill(d);
  return d.uniform[d.next++];
}

// The standard normal deviate of the next number, as XNOR gives it.
template <typename Generator>
inline double XNOR(DeviateBuffer<Generator>& d) {
  if (d.next == d.filled) Refill(d);
  return d.normal[d.next++];
}

// The generator as it would stand had the numbers been drawn one by one:
// the state after the last number consumed.
template <typename Generator>
Generator ConsumedState(const DeviateBuffer<Generator>& d) {
  Generator g = d.chunkStart;
  for (std::size_t k = 0; k < d.next; ++k) NextUniform(g);
  return g;
}

// Numbers taken so far (uniforms and normal deviates alike).
template <typename Generator>
std::uint64_t ConsumedCount(const DeviateBuffer<Generator>& d) {
  return d.consumedBefore + d.next;
}
