#include "summary_tool.h"

#include "atomic_file.h"
#include "command_line.h"
#include "csv_table.h"
#include "html_report.h"
#include "input_error.h"
#include "io/command_line.h"
#include "io/input_paths.h"
#include "summary_report.h"
#include "text_table.h"

namespace repgibbs::summary {

namespace {

// An output that would overwrite an input, or that is a directory, is a
// wrong command line: nothing is read or written.
void check_output_paths(const CommandLine& cl) {
  const std::pair<const char*, const std::string*> outputs[] = {{"--csv", &cl.csv_path}, {"--html", &cl.html_path}};
  for (const auto& [option, path] : outputs) {
    if (path->empty()) continue;
    if (const std::string problem = DirectoryProblem(*path); !problem.empty()) {
      throw InputError(std::string(option) + " " + *path + problem + "; give the name of the file to write");
    }
    for (const std::string& input : cl.result_files) {
      if (SameFile(*path, input)) {
        throw InputError(std::string(option) + " " + *path + " is the input " + input +
                         ": writing it would overwrite the chain; give another file name");
      }
    }
  }
  if (!cl.csv_path.empty() && !cl.html_path.empty() && SameFile(cl.csv_path, cl.html_path)) {
    throw InputError("--csv and --html name the same file, " + cl.csv_path + "; give two different names");
  }
}

}  // namespace

int run_summary_tool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  CommandLine cl;
  try {
    cl = parse_command_line(arguments);
    check_output_paths(cl);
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
