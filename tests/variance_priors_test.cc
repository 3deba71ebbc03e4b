// Priors of the variances: the command-line form, and the conjugate update
// of degrees of freedom and scale.
#include "sampler/variance_priors.h"

#include <gtest/gtest.h>

namespace {

TEST(VariancePriors, FlatAndConjugateFullConditionals) {
  // Without a prior, the degrees of freedom are the element count minus 2 (40 gives 38), and the
  // scale is S divided by them.
  const ChiSquareParameters flat = FullConditional(12.5, 40, std::nullopt);
  EXPECT_EQ(flat.nu, 38.0);
  EXPECT_EQ(flat.scale, 12.5 / 38.0);
  // S = 12.5 over 40 elements, prior nu0 = 4, S0 = 2: (12.5 + 8) / 44 on 44.
  const ChiSquareParameters prior = FullConditional(12.5, 40, ScaledInverseChiSquare{4.0, 2.0});
  EXPECT_EQ(prior.nu, 44.0);
  EXPECT_EQ(prior.scale, 20.5 / 44.0);
}

TEST(VariancePriors, ReadsTheCommandLineFormAndRefusesAnythingElse) {
  VariancePriors p;
  // ParsePrior returns nullopt when it accepts, so EXPECT_FALSE means the text was read.
  EXPECT_FALSE(ParsePrior("VA=4,2.0", p));
  EXPECT_FALSE(ParsePrior("VPe=0.5,1e-1", p));
  EXPECT_FALSE(ParsePrior("VE=10,1.5", p));
  ASSERT_TRUE(p.va && p.vpe && p.ve);
  EXPECT_EQ(p.va->nu, 4.0);
  EXPECT_EQ(p.va->s2, 2.0);
  EXPECT_EQ(p.vpe->s2, 0.1);
  // Priors are described in the order VE, VA, VPe whatever order they were given in. The expected
  // text has 0.1 with 17 significant digits but 2 and 1.5 with no trailing zeros.
  EXPECT_EQ(DescribePriors(p), "VE=10,1.5 VA=4,2 VPe=0.5,0.10000000000000001");
  // A name already set is refused rather than overwritten.
  EXPECT_NE(ParsePrior("VA=4,2", p), std::nullopt);  // twice
  for (const char* wrong : {"VA", "VA=4", "VA=,2", "VA=4,", "va=4,2", "VG=4,2", "VA=0,2", "VA=4,0", "VA=-1,2",
                            "VA=4,2x", "VA=inf,2", "VA=nan,2", "VA=4;2", "VA=4,2,3", "VA= 4,2"}) {
    VariancePriors fresh;
    const auto error = ParsePrior(wrong, fresh);
    ASSERT_TRUE(error) << wrong;
    // Each refusal message quotes the offending text, and a refused prior leaves VA unset in a
    // fresh set.
    EXPECT_NE(error->find(wrong), std::string::npos) << *error;
    EXPECT_FALSE(fresh.va) << wrong;
  }
}

}  // namespace
