/*
 * Writes the kept draws and the level labels as CSV text: FormatDrawsCsv walks the first
 * parameter's chains and writes, per kept draw, its chain, saved-sample number and every
 * parameter's value.
 */
#include "draws_csv.h"

#include "formats/csv_fields.h"
#include "number_text.h"

namespace summary {

std::string FormatDrawsLabels(const DrawSet& draws) {
  std::string csv;
  for (const ParameterDraws& p : draws.parameters) {
    if (p.label.empty()) continue;
    csv += p.name + ',';
    AppendCsvField(csv, p.label);
    csv += '\n';
  }
  // With no labelled parameter the result is empty, header included.
  return csv.empty() ? csv : "column,label\n" + csv;
}

std::string DrawsLabelsPath(const std::string& drawsCsvPath) {
  const std::string extension = ".csv";
  // "draws.csv" becomes "draws.labels.csv"; a name without that extension, or exactly ".csv", gets
  // ".labels.csv" appended.
  const bool csv = drawsCsvPath.size() > extension.size() && drawsCsvPath.ends_with(extension);
  return (csv ? drawsCsvPath.substr(0, drawsCsvPath.size() - extension.size()) : drawsCsvPath) + ".labels.csv";
}

std::string FormatDrawsCsv(const DrawSet& draws) {
  std::string csv = "chain,sample";
  for (const ParameterDraws& p : draws.parameters) csv += ',' + p.name;
  csv += '\n';
  if (draws.parameters.empty()) return csv;
  for (std::size_t c = 0; c < draws.parameters.front().chains.size(); ++c) {
    const std::size_t kept = draws.parameters.front().chains[c].size();
    const std::string chain = std::to_string(c + 1) + ',';
    for (std::size_t i = 0; i < kept; ++i) {
      // Example: drop 100 and thin 5 make draws 0 and 1 saved samples 101 and 106.
      csv += chain + std::to_string(draws.selection.drop + i * draws.selection.thin + 1);
      for (const ParameterDraws& p : draws.parameters) csv += ',' + FormatOrNa("%.10g", p.chains[c][i]);
      csv += '\n';
    }
  }
  return csv;
}

}  // namespace summary
