// The exact inverse normal against values computed independently at 50
// digits (tests/tools/inverse_normal_reference.py, mpmath), the paper's own
// test values, and the moments of the deviates it makes.
#include "sampler/exact_normal.h"

#include <gtest/gtest.h>

#include <cmath>

#include "sampler/deviate_buffer.h"

namespace {

TEST(ExactInverseNormal, AgreesWithHighPrecisionValuesToTheLastBits) {
  struct Case {
    double p;
    double z;  // correctly rounded from the 25-digit reference
  };
  // The three regions of the algorithm, both sides of each split, the upper
  // tail, and the extreme uniforms of the classic generator (1 / m, 1 - 1 / m).
  const Case cases[] = {
      {0.5, 0.0},
      {0.25, -0.6744897501960817432022270},
      {0.001, -3.090232306167813535358005},
      {1e-20, -9.262340089798407579572095},
      {0.075, -1.439531470938455934949801},
      {0.4, -0.2533471031357997413246887},
      {0.425, -0.1891184262727925184449422},
      {0.42500000000000004, -0.1891184262727923767884091},
      {0.0749, -1.440238267527963663112402},
      {0.0751, -1.438825392752539982435914},
      {0.975, 1.959963984540053855604431},
      {0.9, 1.281551565544600593487448},
      {0.999, 3.090232306167813277758202},
      {0.6, 0.2533471031357997413246887},
      {1e-10, -6.361340902404056199100397},
      {1.3887943864964021e-11, -6.657904643501103583720578},  // r = 5 exactly: the far-tail split
      {1e-100, -21.27345356096532429417952},
      {1e-300, -37.04709629936119923654704},
      {4.656612875245797e-10, -6.120756285897748299756447},
      {0.99999999953433871, 6.120756285971940810397477},
  };
  for (const Case& c : cases) {
    const double z = ExactInverseNormal(c.p);
    // AS 241 promises about 1e-16 relative; allow four units in the last place.
    EXPECT_LE(std::fabs(z - c.z), 4.0 * 2.2e-16 * std::fabs(c.z)) << "p = " << c.p << ": " << z;
  }
}

TEST(ExactInverseNormal, ReproducesThePublishedTestValues) {
  EXPECT_NEAR(ExactInverseNormal(0.25), -0.6744897501960817, 2e-16);
  EXPECT_NEAR(ExactInverseNormal(0.001), -3.090232306167814, 1e-15);
  EXPECT_NEAR(ExactInverseNormal(1e-20), -9.262340089798408, 4e-15);
  // Symmetric: 1 - p is exact above one half.
  EXPECT_EQ(ExactInverseNormal(0.75), -ExactInverseNormal(0.25));
}

// Moments by the midpoint rule over 2^20 equal strata of (0, 1): what is
// left is the quadrature error of the tails (E z^2: -1.3e-6, E z^4: -7e-5),
// far below the bias of the single-precision approximation (+9.0e-5 and
// +1.7e-3 on the same grid).
TEST(ExactInverseNormal, MomentsOfTheStratifiedDeviatesAreThoseOfTheNormal) {
  const int n = 1 << 20;
  double exact1 = 0.0, exact2 = 0.0, exact4 = 0.0, approx2 = 0.0;
  for (int k = 0; k < n; ++k) {
    const double u = (k + 0.5) / n;
    const double z = ExactInverseNormal(u);
    exact1 += z;
    exact2 += z * z;
    exact4 += z * z * z * z;
    const double a = NormalFromUniform(u);
    approx2 += a * a;
  }
  EXPECT_NEAR(exact1 / n, 0.0, 1e-12);
  EXPECT_NEAR(exact2 / n, 1.0, 3e-6);
  EXPECT_NEAR(exact4 / n, 3.0, 1.5e-4);
  EXPECT_GT(approx2 / n - 1.0, 8e-5);
}

TEST(ExactInverseNormal, BufferedDeviatesTakeTheSameUniformsAsTheDefault) {
  auto approximate = MakeDeviateBuffer(WholeClassicGenerator{96761279}, 64);
  auto exact = MakeDeviateBuffer(WholeClassicGenerator{96761279}, 64, DeviateKind::kExact);
  for (int k = 0; k < 500; ++k) {
    if (k % 5 == 2) {
      ASSERT_EQ(NextUniform(exact), NextUniform(approximate)) << k;
      continue;
    }
    const double z = XNOR(exact);
    const double a = XNOR(approximate);
    ASSERT_LT(std::fabs(z - a), 4.5e-4) << k;
    ASSERT_EQ(z, ExactInverseNormal(approximate.uniform[approximate.next - 1])) << k;
  }
  EXPECT_EQ(ConsumedState(exact).state, ConsumedState(approximate).state);
}

}  // namespace
