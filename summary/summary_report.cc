#include "summary_report.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "formats/results_layout.h"

namespace summary {

namespace {

// Freed memory is kept for reuse while the parameters are summarised
// (KeepFreedMemoryForReuse); what the reading and the selection of the
// draws let go (the rows' line numbers, the columns that dropping or
// thinning left behind) is given back before the next step, which would
// not reuse all of it but keep it beside its own.
void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

// Parameters are summarised independently of each other, so they are shared
// out among threads; each row lands in its own place, so the report is the
// same whatever the number of threads.
// As many threads as the working arrays of the parameters summarised at
// once (kWorkingCopies of a parameter's draws each) fit in kWorkingShare of
// the draws themselves, at least one: a long run's peak memory stays close
// to its draws.
std::size_t SummaryThreads(const std::vector<ParameterDraws>& parameters) {
  std::size_t perParameter = 0, all = 0;
  for (const ParameterDraws& p : parameters) {
    std::size_t draws = 0;
    for (const auto& chain : p.chains) draws += chain.size();
    perParameter = std::max(perParameter, draws);
    all += draws;
  }
  const double fit = kWorkingShare * double(all) / (kWorkingCopies * double(std::max<std::size_t>(perParameter, 1)));
  return std::clamp<std::size_t>(std::size_t(fit), 1,
                                 std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()),
                                                        kMaxSummaryThreads, std::max<std::size_t>(parameters.size(), 1)}));
}

std::vector<ParameterSummary> SummariseInParallel(const std::vector<ParameterDraws>& parameters) {
  std::vector<ParameterSummary> rows(parameters.size());
  const std::size_t workers = SummaryThreads(parameters);
  std::atomic<std::size_t> next{0};
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (std::size_t i; (i = next++) < rows.size();) rows[i] = SummariseParameter(parameters[i]);
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureLock);
      if (!failure) failure = std::current_exception();
      next = rows.size();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  return rows;
}

}  // namespace

SummaryReport SummariseDraws(DrawSet draws) {
  SummaryReport report;
  report.notes = draws.readingNotes;
  for (std::string& note : SampleSizeNotes(draws)) report.notes.push_back(std::move(note));
  report.rows = SummariseInParallel(draws.parameters);
  for (const ParameterSummary& row : report.rows)
    for (const std::string& note : row.notes) report.notes.push_back(note);
  report.draws = std::move(draws);
  return report;
}

SummaryReport BuildSummaryReport(const std::vector<std::string>& resultFiles, const DrawSelection& selection) {
  std::vector<ResultsTable> files;
  for (const std::string& path : resultFiles) files.push_back(ReadResultsFile(path));
  ReturnFreedMemory();
  DrawSet draws = SelectDraws(std::move(files), selection);
  ReturnFreedMemory();
  return SummariseDraws(std::move(draws));
}

}  // namespace summary
