/*
 * Turns the tables read from the chains' Results files into the DrawSet the summary reports on.
 * SelectDraws checks that every file has the first file's columns, keeps each chain's rows after
 * dropping and thinning, and takes each column over as a parameter. Each parameter gets a meaning,
 * a plot flag, a fixed-effect level and a note on unreadable (NaN) values. The genetic parameters
 * derived draw by draw are then added, and everything is ordered for the report. A run whose first
 * column is VE_1 gets variances, covariances, per-trait ratios and correlations; a single-trait
 * run gets its variances, VP and the ratios first.
 */
#include "draw_set.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

#include "derived_parameters.h"
#include "formats/trait_labels.h"
#include "io/huge_pages.h"
#include "io/user_error.h"
#include "io/file_error.h"

namespace summary {
namespace {

// The rows kept of a file: every thin-th from row `drop` on, as a count and
// the row of the i-th, rather than a list as long as the file.
struct KeptRows {
  std::size_t drop = 0, thin = 1, count = 0;
  // Example: 10 rows, drop 3 and thin 2 give count (10 - 3 + 2 - 1) / 2 = 4, the rows 3, 5, 7 and
  // 9; a drop at or past the row count keeps none.
  KeptRows(std::size_t nrows, const DrawSelection& s)
      : drop(s.drop), thin(s.thin), count(nrows > s.drop ? (nrows - s.drop + s.thin - 1) / s.thin : 0) {}
  // The result indexes the file's columns and rowLines; it is not a line number of the file.
  std::size_t Row(std::size_t i) const { return drop + i * thin; }
};

// The effect and level of a column "ef<i>lev<j>"; {0, 0} for other columns.
std::pair<std::int64_t, std::int64_t> LevelOf(const std::string& name) {
  const auto lev = name.find("lev");
  if (name.rfind("ef", 0) != 0 || lev == std::string::npos) return {0, 0};
  // Example: "ef12lev3" gives {12, 3}; a part std::stoll cannot read makes it throw, which yields
  // {0, 0} as for any other column.
  try {
    return {std::stoll(name.substr(2, lev - 2)), std::stoll(name.substr(lev + 3))};
  } catch (const std::exception&) {
    return {0, 0};
  }
}

// "VE_1", "CA_1_2", ...: a variance or covariance of a run with several traits.
bool IsCovarianceName(const std::string& name) {
  // Each kind's letters are tried in turn; after the 'V' or 'C', the letters and their underscore,
  // only digits and underscores may follow, so "VE_1" and "CA_1_2" match but a name with letters
  // after that prefix does not.
  for (CovarianceKind kind : kCovarianceKinds) {
    const std::string letters = CovarianceKindLetters(kind) + "_";
    if ((name.starts_with("V" + letters) || name.starts_with("C" + letters)) &&
        name.find_first_not_of("0123456789_", letters.size() + 1) == std::string::npos)
      return true;
  }
  return false;
}

// A run with several traits is recognised by its first column alone.
bool IsTraitRun(const std::vector<std::string>& names) { return !names.empty() && names.front() == "VE_1"; }

std::string KindMeaning(CovarianceKind kind) {
  return kind == CovarianceKind::kResidual   ? "residual"
         : kind == CovarianceKind::kAdditive ? "additive genetic"
                                             : "permanent environmental";
}

std::string CorrelationMeaning(CovarianceKind kind, int i, int j) {
  return KindMeaning(kind) + " correlation of traits " + std::to_string(i) + " and " + std::to_string(j);
}

// A covariance of 0 over two variances of 0 gives NaN, which derive counts as undefined.
double Correlation(double covariance, double vi, double vj) { return covariance / std::sqrt(vi * vj); }

// Declared ahead because it and TraitMeaning call each other; the default makes no effect random.
std::string MeaningOf(const std::string& name, const std::vector<std::string>& randomVariances = {});

// The meaning of a column of a run with several traits: a variance or
// covariance, or a single-trait column name with "_t" added.
std::string TraitMeaning(const std::string& name) {
  for (CovarianceKind kind : kCovarianceKinds) {
    const std::string letters = CovarianceKindLetters(kind) + "_";
    // For a variance, everything after the kind's letters and underscore is the trait; for a
    // covariance, that part is split at its first underscore into the two traits.
    if (!IsCovarianceName(name) || name.compare(1, letters.size(), letters) != 0) continue;
    const std::string traits = name.substr(1 + letters.size());
    const std::size_t cut = traits.find('_');
    if (name[0] == 'V') return KindMeaning(kind) + " variance of trait " + traits;
    return KindMeaning(kind) + " covariance of traits " + traits.substr(0, cut) + " and " + traits.substr(cut + 1);
  }
  // Any other name is split at its last underscore and the part before is explained as a
  // single-trait column with no random effects known, so "MEAN_2" gives "overall mean, trait 2"
  // and an "ef<i>lev<j>" prefix reads as a fixed effect; an unknown prefix gives an empty meaning.
  const std::size_t cut = name.rfind('_');
  if (cut == std::string::npos) return "";
  const std::string single = MeaningOf(name.substr(0, cut));
  return single.empty() ? "" : single + ", trait " + name.substr(cut + 1);
}

// "Vef<K>": the variance of random effect K, a column after VPe.
bool IsRandomVariance(const std::string& name) { return name.rfind("Vef", 0) == 0; }

// What a column is; `randomVariances` names the random effects' variances.
std::string MeaningOf(const std::string& name, const std::vector<std::string>& randomVariances) {
  // Any name with an underscore goes to TraitMeaning, so the checks below see only names without
  // one.
  if (name.find('_') != std::string::npos) return TraitMeaning(name);
  if (name == "VE") return "residual variance";
  if (name == "RSD") return "residual standard deviation, sqrt(VE)";
  if (name == "VA") return "additive genetic variance";
  if (name == "VPe") return "permanent environmental variance";
  if (IsRandomVariance(name)) return "variance of random effect " + name.substr(3);
  if (name == "MEAN") return "overall mean";
  if (name.rfind("cov", 0) == 0) return "regression on covariate " + name.substr(3);
  const auto lev = name.find("lev");
  if (name.rfind("ef", 0) == 0 && lev != std::string::npos) {
    const std::string effect = name.substr(2, lev - 2);
    // An effect is random only when the run has a "Vef<effect>" column.
    const bool random = std::find(randomVariances.begin(), randomVariances.end(), "Vef" + effect) != randomVariances.end();
    return (random ? "random effect " : "fixed effect ") + effect + ", level " + name.substr(lev + 3);
  }
  return "";
}

// True when every value the files hold in `column` is printed as asterisks:
// the values were too wide from the first sample on, so they are on too
// large a scale for the field, not a chain that ran away.
bool NoValueFits(const std::vector<ResultsTable>& files, std::size_t column) {
  // Only NaN stands for asterisks here, and every row counts, dropped or kept: a single number
  // read anywhere makes the cause a chain that ran away rather than the field width.
  for (const ResultsTable& f : files)
    for (double v : f.columns[column])
      if (!std::isnan(v)) return false;
  return true;
}

std::string UnreadableNote(const std::string& name, const std::vector<ResultsTable>& files,
                           const std::vector<KeptRows>& kept, std::size_t column) {
  // Only kept rows are counted; the first found, in file order then row order, is cited with its
  // line from rowLines.
  std::size_t count = 0;
  std::string first;
  for (std::size_t c = 0; c < files.size(); ++c) {
    for (std::size_t i = 0; i < kept[c].count; ++i) {
      const std::size_t r = kept[c].Row(i);
      if (!std::isnan(files[c].columns[column][r])) continue;
      if (count++ == 0) first = files[c].path + ", line " + std::to_string(files[c].rowLines[r]);
    }
  }
  // An empty string marks the column as readable; derive tests exactly that.
  if (count == 0) return "";
  const std::string cause =
      NoValueFits(files, column)
          ? "too wide for the column: every value is, so the values are too large for the " +
                std::to_string(kValueWidth) +
                "-character field of Results.txt, not a fault of the chain; rescale the trait (divide the "
                "observations by a power of 10, which divides the variances by its square) and run again"
          : std::string("too wide for the column; the chain has probably diverged");
  return name + ": " + std::to_string(count) + " kept value(s) printed as ************ (" + cause + "), first at " +
         first + "; its statistics are NA";
}

}  // namespace

DrawSet SelectDraws(std::vector<ResultsTable> files, const DrawSelection& selection) {
  DrawSet set;
  set.selection = selection;
  // No files: an empty set that holds only the selection.
  if (files.empty()) return set;
  const ResultsTable& reference = files.front();
  for (const ResultsTable& f : files) {
    // Every file is compared with the first; the first differing position is reported, or "no
    // column" where one header is shorter.
    if (f.columnNames != reference.columnNames) {
      std::size_t j = 0;
      while (j < f.columnNames.size() && j < reference.columnNames.size() &&
             f.columnNames[j] == reference.columnNames[j])
        ++j;
      const auto nameAt = [](const ResultsTable& r, std::size_t k) {
        return k < r.columnNames.size() ? "'" + r.columnNames[k] + "'" : std::string("no column");
      };
      throw UserError(FileLine(f.path, 1) + "header column " + std::to_string(j + 2) + ": expected " +
                       nameAt(reference, j) + " as in " + reference.path + ", found " + nameAt(f, j) +
                       " (all chains must come from the same model)");
    }
    set.sources.push_back(f.path);
    set.readingNotes.insert(set.readingNotes.end(), f.notes.begin(), f.notes.end());
    // A file with no columns counts as having read no rows.
    set.rowsRead.push_back(f.columns.empty() ? 0 : f.rowLines.size());
  }
  std::vector<KeptRows> kept;
  // Kept rows are worked out per file, so chains of different length keep different counts.
  for (const ResultsTable& f : files) kept.emplace_back(f.rowLines.size(), selection);

  std::vector<std::string> randomVariances;
  // Header order of the random effects' variances fixes both their sum in VP and the order of the
  // share parameters.
  for (const std::string& name : reference.columnNames)
    if (IsRandomVariance(name)) randomVariances.push_back(name);
  std::vector<ParameterDraws> columns;
  for (std::size_t j = 0; j < reference.columnNames.size(); ++j) {
    ParameterDraws p;
    p.name = reference.columnNames[j];
    p.meaning = MeaningOf(p.name, randomVariances);
    // Among the read columns only the variances are plotted; derived parameters are plotted
    // through derive.
    p.plotted = p.name == "VE" || p.name == "VA" || p.name == "VPe" || IsRandomVariance(p.name);
    std::tie(p.effect, p.level) = LevelOf(p.name);
    // Taken before the column's values are moved or compacted below, since it reads the original
    // rows.
    p.unreadableNote = UnreadableNote(p.name, files, kept, j);
    for (std::size_t c = 0; c < files.size(); ++c) {
      std::vector<double>& read = files[c].columns[j];
      // Every row kept: the column itself, not a copy of it (a long run's
      // draws are hundreds of megabytes).
      if (kept[c].count == read.size()) {
        p.chains.push_back(std::move(read));
        continue;
      }
      std::vector<double> chain;
      chain.reserve(kept[c].count);
      for (std::size_t i = 0; i < kept[c].count; ++i) chain.push_back(read[kept[c].Row(i)]);
      p.chains.push_back(std::move(chain));
      // The full column's memory is released at once, so its full and compacted forms coexist only
      // while this file is handled.
      std::vector<double>().swap(read);
    }
    columns.push_back(std::move(p));
  }

  // Precondition: a column with this name exists; the reference points into `columns`, which must
  // not change while it is used.
  const auto find = [&](const std::string& name) -> const ParameterDraws& {
    return *std::find_if(columns.begin(), columns.end(), [&](const auto& p) { return p.name == name; });
  };
  // A parameter computed draw by draw from others: f of their values, NaN
  // where one is unreadable. `undefinedCause` says why readable values can
  // still leave it undefined (a ratio 0/0).
  const auto derive = [&](const std::string& name, const std::string& meaning,
                          const std::vector<const ParameterDraws*>& sources,
                          const std::function<double(const std::vector<double>&)>& f,
                          const std::string& undefinedCause) {
    // Derived parameters are always plotted and carry no effect or level; every source chain has
    // the same length per file, since all columns of a file keep the same rows.
    ParameterDraws p{name, meaning, true, {}, ""};
    std::size_t undefined = 0;  // readable components, but a ratio 0/0
    std::string firstUndefined;
    std::vector<double> values(sources.size());
    for (std::size_t c = 0; c < files.size(); ++c) {
      // Written here for the first time: in huge pages where the system gives them.
      std::vector<double> chain;
      // Reserving allocates without touching the memory, so the advice comes before resize first
      // writes the pages.
      chain.reserve(sources.front()->chains[c].size());
      AdviseHugePages(chain.data(), chain.capacity() * sizeof(double));
      chain.resize(sources.front()->chains[c].size());
      for (std::size_t i = 0; i < chain.size(); ++i) {
        bool readable = true;
        for (std::size_t k = 0; k < sources.size(); ++k) {
          values[k] = sources[k]->chains[c][i];
          readable = readable && !std::isnan(values[k]);
        }
        chain[i] = f(values);
        // Only a NaN from readable inputs counts as undefined, such as VA, VPe and VE all 0 giving
        // 0/0; a NaN carried over from an unreadable source is covered by that source's note
        // instead.
        if (std::isnan(chain[i]) && readable && undefined++ == 0)
          firstUndefined = files[c].path + ", line " + std::to_string(files[c].rowLines[kept[c].Row(i)]);
      }
      p.chains.push_back(std::move(chain));
    }
    // With several unreadable sources, the last one in `sources` is named, as each overwrites the
    // note.
    for (const ParameterDraws* source : sources)
      if (!source->unreadableNote.empty())
        p.unreadableNote = name + ": NA because " + source->name + " has unreadable values";
    // Its statistics would rest on NaN draws, so they are NA, with the cause.
    if (p.unreadableNote.empty() && undefined > 0)
      p.unreadableNote = name + ": " + std::to_string(undefined) + " kept draw(s) have " + undefinedCause +
                         " in Results.txt, where the ratio is undefined, first at " + firstUndefined +
                         "; its statistics are NA (the observations are probably on too small a scale: "
                         "rescale them, e.g. to other units)";
    return p;
  };
  std::vector<ParameterDraws>& out = set.parameters;
  // Takes its parameter by value and returns it bounded to [0, 1] for its density plot.
  const auto ratio = [](ParameterDraws p) {
    p.lowerBound = 0.0;
    p.upperBound = 1.0;
    return p;
  };

  if (IsTraitRun(reference.columnNames)) {
    // Several traits: every variance and covariance, then per trait VP, h2,
    // rep and c2, then the correlations of each pair in each matrix.
    int traits = 0;
    // Covariance columns are copied, not moved, into out: the derived parameters below still read
    // them in `columns` through pointers.
    for (const ParameterDraws& p : columns) {
      if (!IsCovarianceName(p.name)) continue;
      out.push_back(p);
      out.back().plotted = true;
      if (p.name[0] == 'V') out.back().lowerBound = 0.0;
      // One "VE_" name is counted per trait: VE_1 and VE_2 give 2 traits.
      if (p.name.starts_with("VE_")) ++traits;
    }
    const auto named = [&](CovarianceKind kind, int i, int j) { return &find(CovarianceLabel(kind, i, j)); };
    using K = CovarianceKind;
    for (int t = 1; t <= traits; ++t) {
      // Sources in the order VarianceDraw takes them (residual, additive, permanent), so draw maps
      // x[0], x[1], x[2] to ve, va, vpe and vef stays 0.
      const std::vector<const ParameterDraws*> v{named(K::kResidual, t, t), named(K::kAdditive, t, t),
                                                 named(K::kPermanent, t, t)};
      const auto draw = [](const std::vector<double>& x) { return VarianceDraw{x[0], x[1], x[2]}; };
      const std::string of = " of trait " + std::to_string(t);
      const std::string zeros = "VA_" + std::to_string(t) + ", VPe_" + std::to_string(t) + " and VE_" +
                                std::to_string(t) + " all 0.0000";
      // VP is bounded below by 0; h2, rep and c2 are given [0, 1] through ratio.
      out.push_back(derive(TraitColumnName("VP", t), "phenotypic variance" + of, v,
                           [&](const auto& x) { return PhenotypicVariance(draw(x)); }, zeros));
      out.back().lowerBound = 0.0;
      out.push_back(ratio(derive(TraitColumnName("h2", t), "heritability" + of, v,
                                 [&](const auto& x) { return Heritability(draw(x)); }, zeros)));
      out.push_back(ratio(derive(TraitColumnName("rep", t), "repeatability" + of, v,
                                 [&](const auto& x) { return Repeatability(draw(x)); }, zeros)));
      out.push_back(ratio(derive(TraitColumnName("c2", t), "permanent environmental ratio" + of, v,
                                 [&](const auto& x) { return PermanentRatio(draw(x)); }, zeros)));
    }
    // For each kind, every pair i < j: 3 traits give (1,2), (1,3) and (2,3); sources are the
    // covariance then the two variances, as Correlation takes them.
    for (K kind : kCovarianceKinds) {
      for (int i = 1; i <= traits; ++i) {
        for (int j = i + 1; j <= traits; ++j) {
          const std::vector<const ParameterDraws*> v{named(kind, i, j), named(kind, i, i), named(kind, j, j)};
          ParameterDraws r =
              derive(CorrelationName(kind, i, j), CorrelationMeaning(kind, i, j), v,
                     [](const auto& x) { return Correlation(x[0], x[1], x[2]); },
                     v[1]->name + " or " + v[2]->name + " 0.0000");
          r.lowerBound = -1.0;
          r.upperBound = 1.0;
          out.push_back(std::move(r));
        }
      }
    }
    // Means, covariates and effect levels follow in file order, again as copies.
    for (const ParameterDraws& p : columns)
      if (!IsCovarianceName(p.name)) out.push_back(p);
    return set;
  }

  // Single trait: the derived parameters first, while VE, VA, VPe and the
  // random effects' variances are in `columns`; then every column is moved,
  // not copied, into its place.
  std::vector<const ParameterDraws*> v{&find("VE"), &find("VA"), &find("VPe")};
  // The random effects' variances follow VE, VA and VPe in header order, from x[3] on.
  for (const std::string& name : randomVariances) v.push_back(&find(name));
  // The random effects' variances summed in their order into VP.
  const auto draw = [](const std::vector<double>& x) {
    VarianceDraw d{x[0], x[1], x[2]};
    // Example: with Vef1 and Vef2, vef = x[3] + x[4], summed left to right; without any, vef keeps
    // its 0.
    for (std::size_t r = 3; r < x.size(); ++r) d.vef = r == 3 ? x[r] : d.vef + x[r];
    return d;
  };
  // With one random effect Vef1 the texts become "VA+VPe+VE+Vef1" and "VA, VPe, VE, Vef1 all
  // 0.0000".
  std::string vpSum = "VA+VPe+VE";
  std::string zeros = "VA, VPe and VE";
  for (const std::string& name : randomVariances) vpSum += "+" + name;
  if (!randomVariances.empty()) {
    zeros = "VA, VPe, VE";
    for (const std::string& name : randomVariances) zeros += ", " + name;
  }
  // All printed as 0.0000 they leave the ratios undefined.
  zeros += " all 0.0000";
  // Wraps one of the VarianceDraw functions so it takes derive's value array; draw is captured by
  // reference and outlives every call.
  const auto of = [&](double (*f)(const VarianceDraw&)) {
    return [&, f](const std::vector<double>& x) { return f(draw(x)); };
  };
  const auto isVariance = [](const ParameterDraws& p) {
    return p.name == "VE" || p.name == "RSD" || p.name == "VA" || p.name == "VPe" || IsRandomVariance(p.name);
  };
  // Flags are taken now because the names in `columns` cannot be relied on after the moves below.
  std::vector<bool> varianceColumn;
  for (const ParameterDraws& p : columns) varianceColumn.push_back(isVariance(p));
  std::vector<ParameterDraws> derived;
  derived.push_back(derive("VP", "phenotypic variance " + vpSum, v, of(PhenotypicVariance), zeros));
  derived.push_back(derive("h2", "heritability VA/VP", v, of(Heritability), zeros));
  derived.push_back(derive("rep", "repeatability (VA+VPe)/VP", v, of(Repeatability), zeros));
  derived.push_back(derive("c2", "permanent environmental ratio VPe/VP", v, of(PermanentRatio), zeros));
  for (std::size_t r = 0; r < randomVariances.size(); ++r) {
    const std::string& name = randomVariances[r];
    // Share of random effect r: its own variance at x[3 + r] over the same VP, e.g. Vef2/VP.
    derived.push_back(derive(name + "/VP", "share of random effect " + name.substr(3) + " in VP, " + name + "/VP", v,
                             [&, r](const std::vector<double>& x) { return x[3 + r] / PhenotypicVariance(draw(x)); },
                             zeros));
  }
  // Precondition: VE, RSD, VA and VPe are all columns of the file.
  for (const char* name : {"VE", "RSD", "VA", "VPe"})
    out.push_back(std::move(*std::find_if(columns.begin(), columns.end(), [&](const auto& p) { return p.name == name; })));
  for (const std::string& name : randomVariances)
    out.push_back(std::move(*std::find_if(columns.begin(), columns.end(), [&](const auto& p) { return p.name == name; })));
  out.push_back(std::move(derived[0]));
  // Must run before the ratios and other columns are appended: at this point out holds exactly the
  // variances, RSD and VP.
  for (ParameterDraws& p : out) p.lowerBound = 0.0;  // variances and the residual SD
  for (std::size_t i = 1; i < derived.size(); ++i) out.push_back(ratio(std::move(derived[i])));
  // (The variances moved above are left empty in `columns`.)
  for (std::size_t j = 0; j < columns.size(); ++j)
    if (!varianceColumn[j]) out.push_back(std::move(columns[j]));
  return set;
}

std::string DroppedText(const DrawSelection& selection) {
  // Example: a drop of 1 gives "first 1 saved sample of each chain dropped".
  if (selection.drop == 0) return "no sample dropped";
  return "first " + std::to_string(selection.drop) + " saved sample" + (selection.drop == 1 ? "" : "s") +
         " of each chain dropped";
}

std::size_t ShortestChain(const DrawSet& draws) {
  // Within a chain every parameter has the same length, so the first parameter's chains stand for
  // all; lengths differ only between files.
  if (draws.parameters.empty() || draws.parameters.front().chains.empty()) return 0;
  std::size_t n = draws.parameters.front().chains.front().size();
  for (const auto& chain : draws.parameters.front().chains) n = std::min(n, chain.size());
  return n;
}

}  // namespace summary
