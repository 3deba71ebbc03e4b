#pragma once
// Helpers shared by the tests: temporary run directories, files, and running
// the built program on them.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/run.h"
#include "model/load_model.h"
#include "model/run_settings.h"
#include "tests/temp_dir.h"

namespace testing_support {

// A TempDir holding copies of the files `names` of the fixture folder
// `fixture` (relative to tests/fixtures, as for FixturePath).
struct FixtureCopy : TempDir {
  FixtureCopy(const std::string& label, const std::string& fixture,
              std::initializer_list<const char*> names = {"data.txt", "pedi.txt"});
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& text);

struct ProgramRun {
  int exitStatus = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the built repgibbs in `dir` with `input` on standard input and the
// given extra arguments.
ProgramRun RunBinary(const std::filesystem::path& dir, const std::string& input, const std::string& args = "");

// Starts the built repgibbs in `dir` in the background, `input` on standard
// input, standard output and error to /dev/null, with --quiet and `args`
// (one argument; nullptr for none); returns its process id.
int StartBinary(const std::filesystem::path& dir, const std::string& input, const char* args = nullptr);

// Waits, up to five minutes (a busy machine), until `file` holds `text`;
// false when it never does. Tests wait for what a run does, never for a time.
bool WaitForFileText(const std::filesystem::path& file, const std::string& text);

// The same with every file the program writes limited to `fileSizeLimit`
// bytes (RLIMIT_FSIZE, as `ulimit -f`; the program itself must turn the
// signal it gets into a failed write).
ProgramRun RunBinaryWithFileLimit(const std::filesystem::path& dir, const std::string& input,
                                  std::uint64_t fileSizeLimit);

// A whole run in this process (RunProgram) with the given engine, in a fresh
// directory holding `data` as data.txt and `pedigree` as pedi.txt, the
// answers on the console: what it returned, wrote and printed.
struct EngineRun {
  int status = -1;
  std::string results, solutions, console, err;  // solutions: "" when none was written
  RunDiagnostics diagnostics;
};
EngineRun RunEngine(const std::string& data, const std::string& pedigree, const std::string& answers,
                    EngineKind engine, FixedCoding fixedCoding = FixedCoding::kEffect);
// The same with `options` (engine and directory set here).
EngineRun RunEngine(const std::string& data, const std::string& pedigree, const std::string& answers,
                    EngineKind engine, RunOptions options);

// A model loaded as the program loads it, from the text of its console
// answers, data.txt and pedi.txt (prompts and warnings are dropped).
LoadedModel LoadModelText(const std::string& answers, const std::string& data, const std::string& pedigree,
                          FixedCoding fixedCoding = FixedCoding::kEffect);

std::filesystem::path FixturePath(const std::string& relative);

// Settings as the dialogue would give them for these counts (whole-number
// level counts), with the default chain.
RunSettings MakeSettings(std::int32_t ndata, std::int32_t nped, std::int32_t nanimdata, std::vector<double> nlev,
                         std::int32_t ncov);

}  // namespace testing_support
