/*
 * Test helpers that make scratch directories, read and write files whole, and run the program in
 * three ways. The built binary runs through the shell with its streams in hidden files of the run
 * directory, or runs in the background, or runs in this process through RunProgram. RunBinary and
 * RunBinaryWithFileLimit share RunCommand, which differs only in whether a child process gets a
 * file-size limit first. The last helpers build a loaded model or settings straight from text or
 * counts.
 */
#include "tests/test_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "driver/dialogue.h"
#include "io/free_input.h"

namespace testing_support {

FixtureCopy::FixtureCopy(const std::string& label, const std::string& fixture, std::initializer_list<const char*> names)
    : TempDir(label) {
  // The folder is fresh, so copy_file never meets an existing destination; a missing fixture file
  // throws.
  for (const char* name : names) std::filesystem::copy_file(FixturePath(fixture) / name, path / name);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened yields "", which callers read as "not written".
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  // Binary mode and truncation make the file hold exactly `text`, with no newline translation.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

namespace {

ProgramRun RunCommand(const std::filesystem::path& dir, const std::string& input, const std::string& args,
                      const rlim_t* fileSizeLimit) {
  WriteFile(dir / ".stdin", input);
  // Directory and binary are quoted, but args is not, so the shell splits it into words. exec
  // makes the shell's exit status the program's own.
  const std::string command =
      "cd '" + dir.string() + "' && exec '" + REPGIBBS_BINARY + "' " + args + " < .stdin > .stdout 2> .stderr";
  int status = -1;
  if (fileSizeLimit == nullptr) {
    status = std::system(command.c_str());
  } else {
    // The limit is set in a forked child so that only the shell and program it runs are limited,
    // not the test process. Both soft and hard limits are set; 127 marks a failed exec.
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit limit{*fileSizeLimit, *fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::waitpid(child, &status, 0);
  }
  ProgramRun run;
  // A run ended by a signal, such as the one a file-size limit sends, reports -1.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadFile(dir / ".stdout");
  run.err = ReadFile(dir / ".stderr");
  // The redirect files are removed so the directory afterwards holds only what the program wrote.
  for (const char* name : {".stdin", ".stdout", ".stderr"}) std::filesystem::remove(dir / name);
  return run;
}

}  // namespace

ProgramRun RunBinary(const std::filesystem::path& dir, const std::string& input, const std::string& args) {
  return RunCommand(dir, input, args, nullptr);
}

int StartBinary(const std::filesystem::path& dir, const std::string& input, const char* args) {
  WriteFile(dir / ".background-stdin", input);
  const pid_t child = ::fork();
  if (child == 0) {
    // Any failure before the exec ends the child with 127. .background-stdin stays in the
    // directory, and the caller must reap or kill the returned process.
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int in = ::open(".background-stdin", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(REPGIBBS_BINARY, REPGIBBS_BINARY, "--quiet", args, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

bool WaitForFileText(const std::filesystem::path& file, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < deadline) {
    // The whole file is reread every 20 ms; a file not yet created reads as "" and the wait goes
    // on.
    if (ReadFile(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

ProgramRun RunBinaryWithFileLimit(const std::filesystem::path& dir, const std::string& input,
                                  std::uint64_t fileSizeLimit) {
  const rlim_t limit = fileSizeLimit;
  return RunCommand(dir, input, "", &limit);
}

EngineRun RunEngine(const std::string& data, const std::string& pedigree, const std::string& answers,
                    EngineKind engine, FixedCoding fixedCoding) {
  RunOptions options;
  options.fixedCoding = fixedCoding;
  return RunEngine(data, pedigree, answers, engine, options);
}

// options is taken by value, so setting engine and directory leaves the caller's copy unchanged.
// The scratch folder is deleted on return, after its outputs have been read.
EngineRun RunEngine(const std::string& data, const std::string& pedigree, const std::string& answers,
                    EngineKind engine, RunOptions options) {
  const TempDir scratch("engine");
  const std::filesystem::path& dir = scratch.path;
  WriteFile(dir / "data.txt", data);
  WriteFile(dir / "pedi.txt", pedigree);
  std::istringstream console(answers);
  std::ostringstream out, err;
  options.engine = engine;
  options.directory = dir.string();
  EngineRun run;
  run.status = RunProgram(console, out, err, options, &run.diagnostics);
  run.results = ReadFile(dir / "Results.txt");
  run.solutions = ReadFile(dir / "Solutions.txt");
  run.console = out.str();
  run.err = err.str();
  return run;
}

std::filesystem::path FixturePath(const std::string& relative) {
  return std::filesystem::path(REPGIBBS_FIXTURES) / relative;
}

RunSettings MakeSettings(std::int32_t ndata, std::int32_t nped, std::int32_t nanimdata, std::vector<double> nlev,
                         std::int32_t ncov) {
  RunSettings s;
  s.ndata = ndata;
  s.nped = nped;
  s.nanimdata = nanimdata;
  s.nfix = std::int32_t(nlev.size());
  // For nlev {3, 2}, nfix is 2 and nlevcol is 2 + 1 = 3. Levels are cut to whole numbers, and nlev
  // is moved only after the loop has read it.
  for (double levels : nlev) s.nlevcol += std::int32_t(levels) - 1;
  s.nlev = std::move(nlev);
  s.ncov = ncov;
  s.chain = kDefaultChain;
  return s;
}

LoadedModel LoadModelText(const std::string& answers, const std::string& data, const std::string& pedigree,
                          FixedCoding fixedCoding) {
  std::istringstream answerStream(answers), dataStream(data), pedigreeStream(pedigree);
  std::ostringstream prompts, warnings;
  FreeInput console = MakeFreeInput(answerStream, "console");
  // RunDialogue reads the answers as the console would; prompts and warnings go to streams that
  // are then dropped.
  return LoadModel(RunDialogue(console, prompts), dataStream, pedigreeStream, warnings, fixedCoding);
}

}  // namespace testing_support
