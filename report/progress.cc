/*
 * Formats and paces the progress line. ShowProgress decides from the meter's state whether a line
 * is due, formats it with ProgressText, and records when it drew and whether a line stands.
 * ClearProgressForConsole and EndProgress erase a drawn terminal line and mark it gone.
 */
#include "report/progress.h"

#include <cmath>
#include <cstdio>

namespace {

// Cursor to the start of the line, then erase the line.
constexpr const char* kEraseLine = "\r\033[K";

// Redraws on a terminal are limited to a few per second.
constexpr double kTerminalRefresh = 0.25;

std::string TwoDigits(long long n) {
  std::string text = n < 10 ? "0" : "";
  text += std::to_string(n);
  return text;
}

}  // namespace

std::string Duration(double seconds) {
  // Negative times clamp to zero; 185 s gives "3 min 05 s" and 7620 s gives "2 h 07 min".
  const long long s = std::llround(std::max(seconds, 0.0));
  if (s < 60) return std::to_string(s) + " s";
  if (s < 3600) return std::to_string(s / 60) + " min " + TwoDigits(s % 60) + " s";
  return std::to_string(s / 3600) + " h " + TwoDigits(s / 60 % 60) + " min";
}

std::string ProgressText(std::int64_t done, std::int64_t total, std::int64_t burnIn, double seconds,
                         std::int32_t chains, std::int64_t startedAt) {
  std::string text = chains > 1 ? std::to_string(chains) + " chains, " : "";
  // The integer percent rounds down, and a total of 0 reads as finished instead of dividing by
  // zero.
  const long long percent = total > 0 ? done * 100 / total : 100;
  text += "sweep " + std::to_string(done) + " of " + std::to_string(total) + " (" + std::to_string(percent) + " %), ";
  text += done <= burnIn && done < total ? "burn-in" : "saving";
  if (done > startedAt && seconds > 0.0) {
    // For example, 1200 sweeps in 1.41 s give about 851 sweeps/s, so the 58800 sweeps left take
    // about 69 s, shown as "1 min 09 s".
    const double rate = double(done - startedAt) / seconds;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, rate < 10.0 ? "%.2f" : "%.0f", rate);
    text += std::string(", ") + buffer + " sweeps/s, about " + Duration(double(total - done) / rate) + " left";
  }
  return text;
}

void ShowProgress(ProgressMeter& m, std::int64_t done, double seconds) {
  if (m.err == nullptr) return;
  // Called after every cycle: decide first, and format only a line that is shown.
  if (m.terminal) {
    // On a terminal the first line waits for startDelay, and later redraws come at most every
    // kTerminalRefresh seconds. Elsewhere a line comes once interval seconds have passed since the
    // last one.
    if (seconds < m.startDelay) return;
    if (m.visible && seconds - m.lastShown < kTerminalRefresh) return;
  } else if (seconds - m.lastShown < m.interval) {
    return;
  }
  const std::string text = "repgibbs: " + ProgressText(done, m.total, m.burnIn, seconds, m.chains, m.startedAt);
  if (m.terminal) {
    *m.err << kEraseLine << text << std::flush;
    m.visible = true;
  } else {
    *m.err << text << '\n' << std::flush;
  }
  m.lastShown = seconds;
}

void ClearProgressForConsole(ProgressMeter& m) {
  if (m.sharesTerminal) EndProgress(m);
}

void EndProgress(ProgressMeter& m) {
  if (m.err == nullptr || !m.visible) return;
  *m.err << kEraseLine << std::flush;
  m.visible = false;
}
