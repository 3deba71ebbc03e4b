#include "summary_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "formats/preparation_fingerprint.h"
#include "html_text.h"
#include "io/file_digest.h"
#include "synthetic_chains.h"
#include "tests/temp_dir.h"

namespace summary {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ToolRun {
  int status;
  std::string out, err;
};

ToolRun RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunSummaryTool(args, out, err);
  return {status, out.str(), err.str()};
}

class SummaryTool : public ::testing::Test {
 protected:
  std::string WriteChain(const std::string& name, const SyntheticResults& settings) {
    const fs::path path = dir / name;
    std::ofstream(path) << SyntheticResultsText(settings);
    return path.string();
  }
  TempDir scratch{"summary-tool"};
  const fs::path& dir = scratch.path;
};

// The golden run summarised to a stored table, byte for byte. The expected
// file was generated once by this tool and checked by hand: the mean of VE
// is (1.3403+1.0882+2.2076+1.8539+1.3331+1.5435+1.4296)/7 = 1.5423143, its
// median the 4th of 7 sorted values, 1.4296; with 7 draws the HPD interval,
// Geweke z and lags 10 and 50 are NA. ESS (4.6689075, the cap 6 log10 6
// on halves of 3), MCSE and R-hat (the folded 1.0666438 for VE, the bulk
// 0.82180405 below it) agree with reference/diagnostics_reference.py.
// A run directory stands for all its chains, in chain order; chain files
// of another stem or a malformed number are not chains. A chain file that
// the run record lists but that is missing is named.
TEST_F(SummaryTool, RunDirectoryGivesEveryChainOfTheRun) {
  SyntheticResults settings;
  WriteChain("Results.txt", settings);
  WriteChain("Results.chain10.txt", settings);
  WriteChain("Results.chain2.txt", settings);
  WriteChain("Results.chain02.txt", settings);
  WriteChain("Solutions.chain3.txt", settings);
  // The run's record lists a chain 3 whose file is gone.
  std::ofstream(dir / "run.json") << R"({"status": "finished", "chains": [{"results": "Results.txt"},
      {"results": "Results.chain2.txt"}, {"results": "Results.chain3.txt"}, {"results": "Results.chain10.txt"}]})";
  const ToolRun run = RunTool({dir.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("of 3 chains"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("run.json lists 4 chains, but Results.chain3.txt is missing (removed or not written): the "
                         "chains found are summarised and numbered in the order read"),
            std::string::npos)
      << run.out;
  const auto at = [&](const char* name) { return run.out.find((dir / name).string() + ","); };
  EXPECT_LT(at("Results.txt"), at("Results.chain2.txt"));
  EXPECT_LT(at("Results.chain2.txt"), at("Results.chain10.txt"));
  EXPECT_NE(at("Results.chain10.txt"), std::string::npos);

  fs::remove(dir / "Results.txt");
  const ToolRun missing = RunTool({dir.string()});
  EXPECT_EQ(missing.status, 1);  // as for a missing file
  EXPECT_NE(missing.err.find("a directory without Results.txt"), std::string::npos) << missing.err;
}

// Chains whose run records show that they share random numbers or come
// from other inputs are named in a note; chains of one --chains run are not.
TEST_F(SummaryTool, ChainsThatShareNumbersOrInputsAreNamed) {
  const auto run = [&](const std::string& name, const std::string& generator, double seed, const std::string& chains,
                       const std::string& data, int nped = 10000) {
    fs::create_directories(dir / name);
    WriteChain(name + "/Results.txt", {});
    WriteChain(name + "/Results.chain2.txt", {});
    std::ofstream(dir / name / "run.json") << R"({"status": "finished", "generator": {"name": ")" << generator
                                           << R"(", "seed": )" << seed
                                           << R"(, "stream": null}, "answers": {"ndata": 4000, "nped": )" << nped
                                           << R"(, "nanimdata": 660, "levels": [100.0],
        "ncov": 1, "seed": )" << seed << R"(, "chain_length": 60000, "burn_in": 10000, "lag": 10},
        "inputs": {"data.txt": {"bytes": 1, "sha256": ")"
                                           << data << R"("}, "pedi.txt": {"bytes": 1, "sha256": "p"}},
        "chains": )" << chains << "}";
    return (dir / name / "Results.txt").string();
  };
  // The default seed and 777: 27 842 914 numbers apart, inside the 6.5e8 of
  // 60 000 sweeps of 10 761 equations.
  const std::string a =
      run("a", "classic", 96761279, R"([{"chain": 1, "results": "Results.txt", "first_state": 96761279}])", "d");
  const std::string b =
      run("b", "classic", 777, R"([{"chain": 1, "results": "Results.txt", "first_state": 777}])", "d");
  // Two chains of one --chains run of the classic generator: blocks of
  // 1073741823 numbers, each chain drawing about 10^8.
  run("c", "classic", 96761279,
      R"([{"chain": 1, "results": "Results.txt", "first_state": 96761279},
          {"chain": 2, "results": "Results.chain2.txt", "first_state": 2050722368}])",
      "d", 1000);
  const std::string x = run("x", "xoshiro256", 5, R"([{"chain": 1, "results": "Results.txt", "stream": 3}])", "d");
  const std::string y = run("y", "xoshiro256", 5, R"([{"chain": 1, "results": "Results.txt", "stream": 3}])", "e");
  const std::string z = run("z", "xoshiro256", 5, R"([{"chain": 1, "results": "Results.txt", "stream": 3}])", "d");
  struct Case {
    std::vector<std::string> files;
    std::string note;  // empty: no note on the chains' origins
  };
  const Case cases[] = {
      {{a, b},
       "chain 2 (" + b + ") starts 27842914 numbers after chain 1 (" + a + ") in the classic generator's cycle"},
      {{b, a}, "chain 1 (" + b + ") starts 27842914 numbers after chain 2 (" + a + ")"},
      {{(dir / "c").string()}, ""},
      {{x, z}, "draw the same random numbers (xoshiro256, seed 5, stream 3)"},
      {{x, y}, "come from different inputs (their run records name another data.txt)"},
  };
  for (const Case& c : cases) {
    const ToolRun r = RunTool(c.files);
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.note.empty()) {
      EXPECT_EQ(r.out.find("not independent"), std::string::npos) << r.out;
    } else {
      EXPECT_NE(r.out.find(c.note), std::string::npos) << r.out;
    }
  }
}

// A run record that says the run has not finished, or failed, is named in
// the notes of the table and of the report: its rows look like a whole chain.
TEST_F(SummaryTool, RunThatIsNotFinishedIsNamed) {
  struct Case {
    std::string record;
    std::string note;  // empty: no note on the run's status
  };
  const Case cases[] = {
      {R"({"status": "finished"})", ""},
      {R"({"status": "running"})",
       "run.json says the run is \"running\": it has not finished, or was stopped (killed) before it could say so; "
       "its rows so far are summarised"},
      {R"({"status": "failed", "error": "not enough memory for this model"})",
       "run.json says the run \"failed\": not enough memory for this model; its rows up to the failure are "
       "summarised"},
  };
  const std::string chain = WriteChain("Results.txt", {});
  const std::string html = (dir / "r.html").string();
  for (const Case& c : cases) {
    std::ofstream(dir / "run.json") << c.record;
    const ToolRun run = RunTool({chain, "--html", html});
    ASSERT_EQ(run.status, 0) << run.err;
    if (c.note.empty()) {
      EXPECT_EQ(run.out.find("run.json says"), std::string::npos) << run.out;
    } else {
      EXPECT_NE(run.out.find("  - " + (dir / "run.json").string() + " says"), std::string::npos) << run.out;
      EXPECT_NE(run.out.find(c.note), std::string::npos) << run.out;
      EXPECT_NE(ReadAll(html).find(EscapeHtml(c.note)), std::string::npos);
    }
  }
}

TEST_F(SummaryTool, GoldenRunGivesStoredCsv) {
  const fs::path csv = dir / "summary.csv";
  const ToolRun run =
      RunTool({std::string(SUMMARY_FIXTURES) + "/given_seed_105_37_10_Results.txt", "--csv", csv.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAll(csv), ReadAll(std::string(SUMMARY_FIXTURES) + "/given_seed_105_37_10_summary.csv"));
  EXPECT_NE(run.out.find("the 95 % HPD interval needs at least 20 draws in all, there are 7: NA"), std::string::npos);
  EXPECT_EQ(run.out.find("nan"), std::string::npos);
}

// A parameter that never moves: every ESS is the number of draws, its SD
// and MCSE 0, its R-hat NA, as the table, the CSV and its note all say;
// nothing about it is flagged.
TEST_F(SummaryTool, FixedParameterIsWorthItsDrawsInTableCsvAndNote) {
  SyntheticResults settings;
  settings.rows = 400;
  settings.firstLevelFixed = true;
  const std::string a = WriteChain("a.txt", settings);
  settings.seed = 2;
  const std::string b = WriteChain("b.txt", settings);
  const ToolRun run = RunTool({a, b, "--csv", (dir / "s.csv").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string csv = ReadAll(dir / "s.csv");
  EXPECT_NE(csv.find("\nef1lev1,ef1lev1,800,0,0,0,0,0,0,0,800,800,800,0,NA,NA,NA,NA,NA,NA,\n"), std::string::npos) << csv;
  EXPECT_NE(run.out.find("ef1lev1: the same value in every draw (a fixed parameter, e.g. the only level of an effect): "
                         "SD and MCSE 0, ESS the number of draws; R-hat, Geweke z and the autocorrelations are NA"),
            std::string::npos)
      << run.out;
  for (const char* flag : {"ef1lev1: ESS", "ef1lev1: R-hat", "ef1lev1: Geweke"})
    EXPECT_EQ(run.out.find(flag), std::string::npos) << run.out;
}

TEST_F(SummaryTool, SeveralChainsGiveTableCsvAndHtml) {
  SyntheticResults settings;
  settings.rows = 400;
  std::vector<std::string> args;
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    settings.seed = seed;
    args.push_back(WriteChain("chain" + std::to_string(seed) + ".txt", settings));
  }
  for (const std::string& a :
       {std::string("--drop"), std::string("100"), std::string("--thin"), std::string("2"), std::string("--csv"),
        (dir / "s.csv").string(), std::string("--html"), (dir / "r.html").string()})
    args.push_back(a);
  const ToolRun run = RunTool(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("3 chains (first 100 saved samples of each chain dropped, thinning 2), 450 draws in all"), std::string::npos)
      << run.out;
  const std::string csv = ReadAll(dir / "s.csv");
  EXPECT_NE(csv.find("\nh2,h2,450,"), std::string::npos);
  EXPECT_EQ(csv.find("NA"), std::string::npos) << csv;  // enough draws for every figure
  const std::string html = ReadAll(dir / "r.html");
  EXPECT_NE(html.find("<svg"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("http://"), html.find("http://www.w3.org/2000/svg"));  // no external resource
  EXPECT_TRUE(html.ends_with("</html>\n"));
}

// Variances of 10^6 (milk in kg) print wider than the usual columns: every
// column stays parted from its neighbour and aligned, at any scale. At 10^8
// (weights in grams) no variance fits Results.txt: the note says to rescale.
TEST_F(SummaryTool, TextTableKeepsColumnsApartAtAnyScale) {
  for (double scale : {1.0, 1e6, 1e8}) {
    SyntheticResults settings;
    settings.rows = 100;
    settings.varianceScale = scale;
    const ToolRun run = RunTool({WriteChain("Results.txt", settings)});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* table : {"\nPosterior distribution\n", "\nConvergence\n"}) {
      std::istringstream lines(run.out.substr(run.out.find(table) + std::strlen(table)));
      std::string header, line;
      std::getline(lines, header);
      const bool posterior = table[1] == 'P';
      for (std::size_t rows = 0; std::getline(lines, line) && !line.empty(); ++rows) {
        EXPECT_EQ(line.size(), header.size()) << scale << "\n" << header << "\n" << line;
        std::istringstream fields(line);
        std::vector<std::string> cells{std::istream_iterator<std::string>(fields), {}};
        if (posterior) {
          EXPECT_EQ(cells.size(), 8u) << scale << ": " << line;
        }
      }
    }
    if (scale == 1.0) {
      EXPECT_NE(run.out.find("\nparameter         mean          SD      median"), std::string::npos);
    }
    EXPECT_EQ(run.out.find("probably diverged"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("  - VE: 100 kept value(s) printed as ************ (too wide for the column: every "
                           "value is, so the values are too large for the 12-character field of Results.txt"),
              scale == 1e8 ? run.out.find("  - VE: ") : std::string::npos)
        << run.out;
  }
}

// Whole program on a Results.txt whose last row was torn by a crash.
TEST_F(SummaryTool, TornLastRowIsLeftOutWithANote) {
  SyntheticResults settings;
  settings.rows = 30;
  std::string text = SyntheticResultsText(settings);
  text.resize(text.size() - 40);  // the last row loses its end and its line end
  const fs::path path = dir / "Results.txt";
  std::ofstream(path) << text;
  const ToolRun run = RunTool({path.string(), "--csv", (dir / "s.csv").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("29 samples read"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Results.txt:31: ignored an incomplete last line"), std::string::npos) << run.out;
  EXPECT_NE(ReadAll(dir / "s.csv").find("\nVE,VE,29,"), std::string::npos);
}

// Files a crash, a resume from another run's state or a copy left: the rows
// that read are summarised, and a note says what the file holds.
TEST_F(SummaryTool, ZeroTailsRowsOfTwoRunsAndCopiedChainsAreNoted) {
  SyntheticResults settings;
  settings.rows = 30;
  const std::string text = SyntheticResultsText(settings);
  const std::size_t header = text.find('\n') + 1, row = text.find('\n', header) + 1 - header;
  const auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
    return (dir / name).string();
  };
  // 300 zero bytes (more than two rows) after the last whole row, and after a torn one.
  const std::string zeros = write("zeros.txt", text + std::string(300, '\0'));
  const std::string tornZeros = write("torn-zeros.txt", text.substr(0, text.size() - 40) + std::string(300, '\0'));
  // Rows 21 .. 30 followed by rows 1 .. 10 again: ITER falls back at line 12.
  const std::string twoRuns = write("two-runs.txt", text.substr(0, header) + text.substr(header + 20 * row) +
                                                        text.substr(header, 10 * row));
  const std::string copy = write("copy.txt", text);
  const std::string original = write("Results.txt", text);
  const struct {
    std::vector<std::string> args;
    std::string read, note;
  } cases[] = {
      {{zeros}, "30 samples read", zeros + ": passed over 300 zero bytes at the end of the file"},
      {{tornZeros}, "29 samples read", tornZeros + ":31: ignored an incomplete last line"},
      {{twoRuns}, "20 samples read",
       twoRuns + ":12: ITER 1 follows 30: the sample numbers repeat or fall back, so the file holds rows of more "
                 "than one run"},
      {{original, copy}, "30 samples read", "chain 2 (" + copy + ") holds the same draws as chain 1 (" + original +
                                                "), row for row: a copy of one chain, counted twice"},
      {{original, original}, "30 samples read",
       "chain 2 (" + original + ") is the same file as chain 1 (" + original + "), given twice"},
  };
  for (const auto& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.status, 0) << c.args.front() << ": " << run.err;
    EXPECT_NE(run.out.find(c.read), std::string::npos) << c.args.front();
    EXPECT_NE(run.out.find(c.note), std::string::npos) << c.args.front() << ": " << run.out;
  }
}

// h2 = 0.0007/(3 x 0.0007) and 1/(1+1+1) differ by rounding only: an axis a
// few ulps wide, whose tick loop once never ended.
TEST_F(SummaryTool, HtmlOfAParameterWithARangeOfAFewUlps) {
  std::string text = "    ITER        VE          RSD           VA         VPe       MEAN \n";
  for (int i = 1; i <= 40; ++i) {
    const char* v = i % 2 ? "      0.0007" : "      1.0000";
    char iter[16];
    std::snprintf(iter, sizeof iter, "%8d", i);
    text += std::string(iter) + v + v + v + v + "     50.0000\n";
  }
  const fs::path path = dir / "Results.txt";
  std::ofstream(path) << text;
  const ToolRun run = RunTool({path.string(), "--html", (dir / "r.html").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = ReadAll(dir / "r.html");
  EXPECT_NE(html.find("h2"), std::string::npos);
  EXPECT_TRUE(html.ends_with("</html>\n"));
}

// Two chains whose VA sit at different heights, too short for 400 effective
// draws: the top of the report says so in words, and what to do.
TEST_F(SummaryTool, ReportNamesParametersNotYetTrustworthyAndWhatToDo) {
  SyntheticResults settings;
  settings.rows = 200;
  const std::string first = WriteChain("c1.txt", settings);
  settings.seed = 2;
  settings.varianceShift = 1.0;
  const std::string second = WriteChain("c2.txt", settings);
  const ToolRun run = RunTool({first, second, "--html", (dir / "r.html").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = ReadAll(dir / "r.html");
  const std::size_t verdict = html.find("<b>VA is not yet trustworthy:</b> ESS bulk ");
  ASSERT_NE(verdict, std::string::npos);
  EXPECT_LT(verdict, html.find("<svg"));  // at the top, before the plots
  EXPECT_NE(html.find("(below 400); ESS tail", verdict), std::string::npos);
  EXPECT_NE(html.find("R-hat ", verdict), std::string::npos);
  EXPECT_NE(html.find("<b>What to do</b>"), std::string::npos);
  EXPECT_NE(html.find("Run 4 chains: repgibbs --chains 4 (this summary has 2 chains)"), std::string::npos);
  EXPECT_NE(run.out.find("Not yet trustworthy:\n"), std::string::npos);
  EXPECT_NE(run.out.find("  - VA: ESS bulk "), std::string::npos) << run.out;
}

// Four well-mixed chains of 41 parameters: some of the 164 Geweke z pass 2
// by chance, and none is flagged; a chain whose VE starts high is, with
// the correction named. The same z are in the CSV.
TEST_F(SummaryTool, GewekeFlagsOnlyWhatSurvivesHolmsCorrection) {
  SyntheticResults settings;
  settings.rows = 1000;
  settings.rho = 0.3;
  settings.effectLevels = {31};
  std::vector<std::string> args;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    settings.seed = 20 + seed;
    args.push_back(WriteChain("chain" + std::to_string(seed) + ".txt", settings));
  }
  args.insert(args.end(), {"--csv", (dir / "s.csv").string()});
  const ToolRun calm = RunTool(args);
  ASSERT_EQ(calm.status, 0) << calm.err;
  std::istringstream csv(ReadAll(dir / "s.csv"));
  std::size_t aboveTwo = 0;
  for (std::string line; std::getline(csv, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    if (cells.size() > 14 && cells[14] != "geweke_z" && cells[14] != "NA") aboveTwo += std::abs(std::stod(cells[14])) > 2;
  }
  EXPECT_GE(aboveTwo, 1u);  // what |z| > 2 would have flagged
  EXPECT_EQ(calm.out.find("Not yet trustworthy"), std::string::npos) << calm.out;
  EXPECT_NE(calm.out.find("Holm's correction for all the z tested (parameters x chains) at 5 % together: 164 here, so "
                          "the most extreme needs |z| above 3.61"),
            std::string::npos)
      << calm.out;

  settings.seed = 23;
  settings.startShift = 1.0;
  WriteChain("chain3.txt", settings);
  const ToolRun drift = RunTool(args);
  const std::size_t ve = drift.out.find("\n  - VE: ") + 1;
  const std::string line = drift.out.substr(ve, drift.out.find('\n', ve) - ve);
  EXPECT_NE(line.find("Geweke z "), std::string::npos) << drift.out;
  EXPECT_NE(line.find(" in chain 3 (p "), std::string::npos) << line;
  EXPECT_NE(drift.out.find("significant after Holm's correction for 164 tests)"), std::string::npos);
  EXPECT_NE(drift.out.find("Drop the start: repgibbs-summary --drop 100 (about the first 10 % of each chain more)"),
            std::string::npos)
      << drift.out;
}

// Short chains of 60 + 3 levels: one line per effect in the text, the full
// list in the CSV; the advice names the levers strongest first, each with
// the figure behind it, and only those the run (its run.json) has not
// pulled.
TEST_F(SummaryTool, VerdictSumsUpEachEffectAndAdviceNamesTheLeversInOrder) {
  SyntheticResults settings;
  settings.rows = 200;
  settings.effectLevels = {60, 3};
  const std::string chain = WriteChain("Results.txt", settings);
  std::ofstream(dir / "run.json")
      << R"({"status": "finished", "sampler": {"name": "single-site", "deviates": "approximate"}})";
  const ToolRun run = RunTool({chain, "--csv", (dir / "s.csv").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string text = run.out.substr(run.out.find("Not yet trustworthy:"));
  EXPECT_NE(text.find("\n  - effect 1 (60 levels): 60 of 60 levels not yet trustworthy; lowest ESS "), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  - effect 2 (3 levels): 3 of 3 levels not yet trustworthy; lowest ESS "), std::string::npos);
  EXPECT_EQ(text.find("  - ef1lev"), std::string::npos);
  const std::string csv = ReadAll(dir / "s.csv");
  const std::size_t level37 = csv.find("\nef1lev37,") + 1;
  const std::string row = csv.substr(level37, csv.find('\n', level37) - level37);
  EXPECT_NE(row.find(",ESS bulk "), std::string::npos) << row;
  const std::size_t sampler = text.find("  - Sample VA and VPe together: repgibbs --sampler joint-expanded. They mix "
                                        "slowly here (ESS bulk of VA ");
  const std::size_t chains = text.find("  - Run 4 chains: repgibbs --chains 4 (this summary has 1 chain).");
  const std::size_t longer = text.find("  - Run each chain about ");
  ASSERT_NE(sampler, std::string::npos) << text;
  EXPECT_LT(sampler, chains);
  EXPECT_LT(chains, longer);
  EXPECT_NE(longer, std::string::npos);
  EXPECT_NE(text.find("For results to publish, run repgibbs --recommended: exact normal deviates (--deviates exact)"),
            std::string::npos);

  // A run that used the levers already is not told to use them.
  std::ofstream(dir / "run.json")
      << R"({"status": "finished", "sampler": {"name": "joint-expanded", "deviates": "exact"}})";
  const ToolRun pulled = RunTool({chain});
  EXPECT_EQ(pulled.out.find("--sampler joint-expanded"), std::string::npos);
  EXPECT_EQ(pulled.out.find("--deviates exact"), std::string::npos);
  EXPECT_NE(pulled.out.find("  - Run 4 chains"), std::string::npos);
}

// A trait on a large scale with a long-tailed VPe: the report prints its
// figures to significant digits, not "150922.2968", and cuts the density
// axis of VPe with a word on how many draws lie beyond.
TEST_F(SummaryTool, HtmlPrintsSignificantDigitsAndCutsALongTail) {
  SyntheticResults settings;
  settings.rows = 2000;
  settings.varianceScale = 20000;
  settings.vpeSpread = 1.5;
  const ToolRun run = RunTool({WriteChain("c.txt", settings), "--html", (dir / "r.html").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = ReadAll(dir / "r.html");
  const std::size_t vpe = html.find("Posterior density of VPe");
  ASSERT_NE(vpe, std::string::npos);
  EXPECT_LT(html.find(" beyond the axis</text>", vpe), html.find("</svg>", vpe));
  const std::size_t ve = html.find("<td title='residual variance'>VE</td>");
  ASSERT_NE(ve, std::string::npos);
  const std::string row = html.substr(ve, html.find("</tr>", ve) - ve);
  for (std::size_t at = row.find("<td>"); at != std::string::npos; at = row.find("<td>", at + 1)) {
    const std::string cell = row.substr(at + 4, row.find('<', at + 4) - at - 4);
    const std::size_t point = cell.find('.');
    if (point != std::string::npos && point >= 5) ADD_FAILURE() << "not to significant digits: " << cell;
  }
}

// The breeding values of a run of two chains are pooled: animal 2 ranks
// first over both chains (0.25), animal 1 (1 in chain 1, -1 in chain 2)
// does not, and the report says how many chains it pooled.
TEST_F(SummaryTool, BreedingValuesOfAllChainsArePooled) {
  WriteChain("Results.txt", {});
  WriteChain("Results.chain2.txt", {});
  const std::string header = "position kind effect level animal mean sd reliability\n1 mean 0 0 0 50 0.1 NA\n";
  std::ofstream(dir / "Solutions.txt") << header << "2 additive 0 0 1 1 0.5 0.5\n3 additive 0 0 2 0 0.5 0.5\n";
  std::ofstream(dir / "Solutions.chain2.txt") << header << "2 additive 0 0 1 -1 0.5 0.5\n3 additive 0 0 2 0.5 0.5 0.5\n";
  const std::string solutions = (dir / "Solutions.txt").string();
  const ToolRun run = RunTool({dir.string(), "--solutions", solutions, "--html", (dir / "r.html").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("breeding values: the Solutions files of 2 chains pooled (" + solutions), std::string::npos)
      << run.out;
  const std::string html = ReadAll(dir / "r.html");
  EXPECT_NE(html.find("2 animals from the 2 chains of the run, pooled ("), std::string::npos);
  EXPECT_NE(html.find("<tr><td>1</td><td>2</td><td>0.2500</td>"), std::string::npos);
}

// A run in the folder of repgibbs-prep's preparation, whose fingerprint
// matches the inputs the run read: levels carry the breeder's names in the
// text, the CSV (label column), the HTML and a table beside the draws, and
// the ranking the animals' own identifiers. Maps of another preparation
// are not used, and a note says why.
TEST_F(SummaryTool, LevelsAndAnimalsGetTheBreedersNamesFromAMatchingPreparation) {
  WriteChain("Results.txt", {});
  std::ofstream(dir / "level_map.csv") << "effect,column,level,code,label,records\n1,herd,1,Hof Müller,ef1lev1,4\n"
                                          "1,herd,2,\"Gut, Ost\",ef1lev2,3\n1,herd,3,Kamp,ef1lev3,2\n";
  std::ofstream(dir / "animal_map.csv") << "number,id,kind,records\n1,DE0123,recorded,2\n2,DE0456,recorded,1\n";
  std::ofstream(dir / "prep_fingerprint.txt") << FormatFingerprintFile(FingerprintOfTexts("data", "pedigree"));
  const auto record = [&](const std::string& data) {
    std::ofstream(dir / "run.json") << R"({"status": "finished", "inputs": {"data.txt": {"sha256": ")"
                                    << Sha256Hex(data) << R"("}, "pedi.txt": {"sha256": ")" << Sha256Hex("pedigree")
                                    << R"("}}})";
  };
  record("data");
  std::ofstream(dir / "Solutions.txt") << "position kind effect level animal mean sd reliability\n"
                                          "1 mean 0 0 0 50 0.1 NA\n2 additive 0 0 1 -1 0.5 0.5\n"
                                          "3 additive 0 0 2 2 0.5 0.5\n";
  const std::string csv = (dir / "s.csv").string(), draws = (dir / "draws.csv").string();
  const ToolRun run = RunTool({(dir / "Results.txt").string(), "--csv", csv, "--draws-csv", draws, "--html",
                               (dir / "r.html").string(), "--solutions", (dir / "Solutions.txt").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\nherd: Hof Müller  "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("levels and animals are named as in the preparation in " + dir.string()), std::string::npos);
  EXPECT_NE(ReadAll(csv).find("\nef1lev2,\"herd: Gut, Ost\","), std::string::npos) << ReadAll(csv);
  EXPECT_EQ(ReadAll(dir / "draws.labels.csv"),
            "column,label\nef1lev1,herd: Hof Müller\nef1lev2,\"herd: Gut, Ost\"\nef1lev3,herd: Kamp\n");
  EXPECT_EQ(ReadAll(draws).substr(0, 40), "chain,sample,VE,RSD,VA,VPe,VP,h2,rep,c2,");
  const std::string html = ReadAll(dir / "r.html");
  EXPECT_NE(html.find(">herd: Hof Müller</td>"), std::string::npos);
  EXPECT_NE(html.find("<tr><td>1</td><td>DE0456</td><td>2</td>"), std::string::npos);

  record("other data");
  const ToolRun other = RunTool({(dir / "Results.txt").string()});
  EXPECT_EQ(other.out.find("herd: "), std::string::npos);
  EXPECT_NE(other.out.find("levels and animals are shown by number: the maps in " + dir.string() +
                           " belong to another preparation"),
            std::string::npos)
      << other.out;
}

// The tidy table of the draws: a chain column, the saved-sample number,
// clean names, NA for asterisks; one row per kept draw.
TEST_F(SummaryTool, DrawsCsvHasOneTidyRowPerDraw) {
  SyntheticResults settings;
  settings.rows = 20;
  settings.covariates = 2;
  const std::string first = WriteChain("c1.txt", settings);
  settings.seed = 2;
  std::string text = SyntheticResultsText(settings);
  const std::size_t row3 = text.find("\n       3") + 1;
  text.replace(row3 + 8 + 12 * 4, 12, std::string(12, '*'));  // MEAN of sample 3
  std::ofstream(dir / "c2.txt") << text;
  const ToolRun run = RunTool(
      {first, (dir / "c2.txt").string(), "--burn", "2", "--thin", "3", "--draws-csv", (dir / "draws.csv").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // --burn, the old name of --drop, still drops, with a note.
  EXPECT_EQ(run.err, "repgibbs-summary: note: --burn 2 is taken as --drop 2, its new name (it drops saved samples; "
                     "--burn-in only describes the run)\n");
  std::istringstream csv(ReadAll(dir / "draws.csv"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(csv, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u + 2 * 6);  // samples 3, 6, ..., 18 of each chain
  EXPECT_EQ(lines[0], "chain,sample,VE,RSD,VA,VPe,VP,h2,rep,c2,MEAN,ef1lev1,ef1lev2,ef1lev3,cov1,cov2");
  EXPECT_EQ(lines[1].rfind("1,3,", 0), 0u);
  EXPECT_EQ(lines[6].rfind("1,18,", 0), 0u);
  EXPECT_EQ(lines[7].rfind("2,3,", 0), 0u);
  EXPECT_NE(lines[7].find(",NA,"), std::string::npos);
  for (const std::string& line : lines) EXPECT_EQ(std::count(line.begin(), line.end(), ','), 15) << line;
}

// The breeding values of a Solutions.txt ranked in the report; the trace
// plots numbered by sweep from the run's burn-in and lag (given, or read
// from run.json beside Results.txt).
TEST_F(SummaryTool, ReportRanksBreedingValuesAndNumbersSweeps) {
  SyntheticResults settings;
  settings.rows = 100;
  const std::string chain = WriteChain("Results.txt", settings);
  std::string solutions = "position kind effect level animal mean sd reliability\n1 mean 0 0 0 50.1 0.2 NA\n";
  for (int a = 1; a <= 25; ++a)
    solutions += std::to_string(a + 1) + " additive 0 0 " + std::to_string(a) + " " +
                 std::to_string(0.1 * (a % 7) - 0.3) + " 0.5 " + (a == 4 ? "0" : "0.4") + "\n";
  std::ofstream(dir / "Solutions.txt") << solutions;
  const std::string htmlPath = (dir / "r.html").string();
  ToolRun run = RunTool(
      {chain, "--solutions", (dir / "Solutions.txt").string(), "--burn-in", "1000", "--lag", "10", "--html", htmlPath});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string html = ReadAll(htmlPath);
  EXPECT_NE(html.find("<h2>Breeding values</h2>"), std::string::npos);
  EXPECT_NE(html.find("25 animals from"), std::string::npos);
  // Animal 6 has the highest value (0.1 * 6 - 0.3), 7 the lowest.
  EXPECT_NE(html.find("<caption>Top 10</caption><tr><th>rank</th><th>animal</th><th>breeding value</th><th>SD</th>"
                      "<th>reliability</th></tr><tr><td>1</td><td>6</td><td>0.3000</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<caption>Bottom 10</caption>"), std::string::npos);
  EXPECT_NE(html.find("<td>25</td><td>21</td><td>-0.3000</td>"), std::string::npos);
  EXPECT_NE(html.find("1 animals at 0."), std::string::npos);
  EXPECT_NE(html.find("Reliabilities of the breeding values"), std::string::npos);
  EXPECT_NE(html.find("sweep (burn-in 1000, lag 10)"), std::string::npos);

  std::ofstream(dir / "run.json") << R"({"status": "finished", "answers": {"burn_in": 500, "lag": 5}})";
  run = RunTool({chain, "--html", htmlPath});
  ASSERT_EQ(run.status, 0) << run.err;
  html = ReadAll(htmlPath);
  EXPECT_NE(html.find("sweep (burn-in 500, lag 5)"), std::string::npos);
  EXPECT_EQ(html.find("Breeding values"), std::string::npos);

  // Breeding values of a run on other data than the chain's, and without
  // --html, where they would not be shown.
  const auto record = [](const char* data) {
    return std::string(R"({"status": "finished", "inputs": {"data.txt": {"sha256": ")") + data +
           R"("}, "pedi.txt": {"sha256": "p"}}})";
  };
  fs::create_directories(dir / "other");
  fs::copy_file(dir / "Solutions.txt", dir / "other" / "Solutions.txt");
  std::ofstream(dir / "other" / "run.json") << record("d2");
  std::ofstream(dir / "run.json") << record("d1");
  const std::string otherSolutions = (dir / "other" / "Solutions.txt").string();
  run = RunTool({chain, "--solutions", otherSolutions});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("  - the breeding values of --solutions " + otherSolutions +
                         " come from another run's inputs than chain 1 (" + chain + "): their run records " +
                         (dir / "other" / "run.json").string() + " and " + (dir / "run.json").string() +
                         " name another data.txt"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  - --solutions " + otherSolutions +
                         ": the breeding values go into the HTML report only; give --html FILE to see them"),
            std::string::npos)
      << run.out;
  std::ofstream(dir / "run.json") << record("d2");
  run = RunTool({chain, "--solutions", otherSolutions, "--html", htmlPath});
  EXPECT_EQ(run.out.find("breeding values"), std::string::npos) << run.out;

  std::ofstream(dir / "Solutions.txt")
      << "position kind effect level animal mean sd reliability\n2 additive 0 0 1 x 0.5 NA\n";
  run = RunTool({chain, "--solutions", (dir / "Solutions.txt").string(), "--html", htmlPath});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Solutions.txt:2: field mean: expected a number, found 'x'"), std::string::npos) << run.err;
}

// A run with several traits: each trait's breeding values ranked on their
// own, with that trait's SD, reliability and histogram.
TEST_F(SummaryTool, ReportRanksTheBreedingValuesOfEveryTrait) {
  const std::string chain = WriteChain("Results.txt", {});
  // Trait 1 rises with the animal number, trait 2 falls; 12 animals: top 10
  // and bottom 2 of each.
  std::string solutions =
      "position kind effect level animal mean_1 sd_1 reliability_1 mean_2 sd_2 reliability_2\n"
      "1 mean 0 0 0 50.1 0.2 NA 20.3 0.1 NA\n";
  for (int a = 1; a <= 12; ++a)
    solutions += std::to_string(a + 1) + " additive 0 0 " + std::to_string(a) + " " + std::to_string(0.25 * a) +
                 " 0.5 0.4 " + std::to_string(-0.5 * a) + " 0.75 " + (a == 3 ? "0" : "0.6") + "\n";
  std::ofstream(dir / "traits_solutions.txt") << solutions;
  const std::string htmlPath = (dir / "r.html").string();
  const ToolRun run = RunTool({chain, "--solutions", (dir / "traits_solutions.txt").string(), "--html", htmlPath});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = ReadAll(htmlPath);
  const std::string head = "<th>rank</th><th>animal</th><th>breeding value</th><th>SD</th><th>reliability</th></tr>";
  const std::vector<std::string> expected = {
      "<h2>Breeding values</h2>\n<h3>Trait 1</h3>\n<p class='sub'>12 animals from ",
      "ranked by the posterior mean of the additive genetic effect of trait 1 (breeding value). "
      "Reliability = max(0, 1 &minus; PEV/VA_1)",
      "Mean reliability 0.400; 0 animals at 0.",
      "<caption>Top 10 of trait 1</caption><tr>",
      "<tr><td>1</td><td>12</td><td>3.000</td><td>0.5000</td><td>0.400</td></tr>",
      "<caption>Bottom 2 of trait 1</caption>",
      "<tr><td>12</td><td>1</td><td>0.2500</td><td>0.5000</td><td>0.400</td></tr>",
      "Reliabilities of the breeding values of trait 1",
      "<h3>Trait 2</h3>",
      "Reliability = max(0, 1 &minus; PEV/VA_2)",
      "Mean reliability 0.550; 1 animals at 0.",
      "<tr><td>1</td><td>1</td><td>-0.5000</td><td>0.7500</td><td>0.600</td></tr>",
      "<tr><td>3</td><td>3</td><td>-1.500</td><td>0.7500</td><td>0.000</td></tr>",
      "<tr><td>12</td><td>12</td><td>-6.000</td><td>0.7500</td><td>0.600</td></tr>",
      "Reliabilities of the breeding values of trait 2",
  };
  for (const std::string& text : expected) EXPECT_NE(html.find(text), std::string::npos) << text;
  EXPECT_NE(html.find("<caption>Top 10 of trait 2</caption><tr>" + head), std::string::npos);
  // Trait 1's section comes before trait 2's.
  EXPECT_LT(html.find("<h3>Trait 1</h3>"), html.find("<h3>Trait 2</h3>"));
}

struct ErrorCase {
  const char* what;
  std::vector<std::string> args;
  int status;
  std::string message;
};

TEST_F(SummaryTool, ErrorsGiveStatusAndMessageWithoutOutputFiles) {
  const std::string good = WriteChain("good.txt", {});
  std::ofstream(dir / "bad.txt") << "    ITER        VE\n";
  const std::string csv = (dir / "out.csv").string();
  const std::vector<ErrorCase> cases = {
      {"no file", {}, 2, "no Results.txt file given"},
      {"bad thin", {good, "--thin", "0"}, 2, "option --thin: expected a whole number >= 1, found '0'"},
      {"negative drop", {good, "--drop", "-4"}, 2, "option --drop: expected a whole number >= 0"},
      {"burn past any count",
       {good, "--burn", "99999999999999999999"},
       2,
       "option --burn: expected a whole number >= 0, found '99999999999999999999'"},
      {"missing value", {good, "--csv"}, 2, "option --csv needs a value (--csv FILE)"},
      {"unknown option", {good, "--chain", "3"}, 2, "unknown option '--chain'"},
      {"lag without burn-in", {good, "--lag", "3"}, 2, "options --burn-in and --lag go together"},
      {"missing file", {good, (dir / "none.txt").string(), "--csv", csv}, 1, "none.txt: cannot open"},
      {"malformed", {good, (dir / "bad.txt").string(), "--csv", csv}, 1, "bad.txt:1: header column 3: expected 'RSD'"},
      {"unwritable output", {good, "--csv", (dir / "no_folder" / "x.csv").string()}, 1, "x.csv: cannot write"},
      // A directory stands for the chains of a run; this one holds none.
      {"input is a directory", {good, dir.string(), "--csv", csv}, 1, ": a directory without Results.txt"},
      {"output is a directory", {good, "--csv", dir.string()}, 2, " is a directory, not a file; give the name of"},
      {"output is an input",
       {good, "--csv", good},
       2,
       "good.txt is the input " + good + ": writing it would overwrite"},
      {"output is an input spelled otherwise",
       {good, "--html", (dir / "." / "good.txt").string()},
       2,
       ": writing it would overwrite the chain"},
      {"csv and html the same", {good, "--csv", csv, "--html", csv}, 2, "--csv and --html name the same file"},
      {"csv and draws the same",
       {good, "--csv", csv, "--draws-csv", csv},
       2,
       "--csv and --draws-csv name the same file"},
      {"draws over solutions", {good, "--solutions", good, "--draws-csv", good}, 2, "is the input"},
  };
  const std::string goodText = ReadAll(good);
  for (const ErrorCase& c : cases) {
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(ReadAll(good), goodText) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    EXPECT_FALSE(fs::exists(csv)) << c.what;
  }
  std::size_t leftovers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    leftovers += entry.path().string().find(".partial") != std::string::npos;
  EXPECT_EQ(leftovers, 0u);
}

TEST_F(SummaryTool, HelpExplainsOptions) {
  const ToolRun run = RunTool({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--drop", "--thin", "--csv", "--html", "--burn-in"})
    EXPECT_NE(run.out.find(option), std::string::npos);
}

}  // namespace
}  // namespace summary
