#include "summary_tool.h"

#include "atomic_file.h"
#include "command_line.h"
#include "csv_table.h"
#include "html_report.h"
#include "input_error.h"
#include "io/command_line.h"
#include "summary_report.h"
#include "text_table.h"

namespace repgibbs::summary {

int run_summary_tool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  CommandLine cl;
  try {
    cl = parse_command_line(arguments);
  } catch (const InputError& e) {
    err << "repgibbs-summary: " << e.what() << '\n';
    return 2;
  }
  if (cl.help) {
    out << usage_text();
    return 0;
  }
  if (cl.version) {
    out << VersionText("repgibbs-summary");
    return 0;
  }
  try {
    const SummaryReport report = build_summary_report(cl.result_files, cl.selection);
    write_text_table(report, out);
    if (!cl.csv_path.empty()) write_file_atomically(cl.csv_path, format_csv(report));
    if (!cl.html_path.empty()) write_file_atomically(cl.html_path, render_html_report(report));
    return 0;
  } catch (const InputError& e) {
    err << "repgibbs-summary: " << e.what() << '\n';
  } catch (const std::exception& e) {
    err << "repgibbs-summary: unexpected error: " << e.what() << '\n';
  }
  return 1;
}

}  // namespace repgibbs::summary
