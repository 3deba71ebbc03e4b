#include "summary_report.h"

#include "results_file.h"

namespace repgibbs::summary {

SummaryReport summarise_draws(DrawSet draws) {
  SummaryReport report;
  report.notes = draws.reading_notes;
  for (std::string& note : sample_size_notes(draws)) report.notes.push_back(std::move(note));
  for (const ParameterDraws& p : draws.parameters) {
    report.rows.push_back(summarise_parameter(p));
    for (const std::string& note : report.rows.back().notes) report.notes.push_back(note);
  }
  report.draws = std::move(draws);
  return report;
}

SummaryReport build_summary_report(const std::vector<std::string>& result_files,
                                   const DrawSelection& selection) {
  std::vector<ResultsFile> files;
  for (const std::string& path : result_files) files.push_back(read_results_file(path));
  return summarise_draws(select_draws(files, selection));
}

}  // namespace repgibbs::summary
