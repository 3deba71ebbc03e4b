#include "io/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace {

// Passes every write to standard output on to its own buffer and keeps the
// reason of the first that fails: a failure inside a long write (a help
// text larger than the buffer) is seen only later, when errno tells nothing.
class FailureRecorder : public std::streambuf {
 public:
  explicit FailureRecorder(std::streambuf* inner) : inner_(inner) {}
  int error = 0;

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    const int_type put = inner_->sputc(traits_type::to_char_type(c));
    if (traits_type::eq_int_type(put, traits_type::eof())) Record();
    return put;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    errno = 0;
    const std::streamsize put = inner_->sputn(s, n);
    if (put < n) Record();
    return put;
  }
  int sync() override {
    errno = 0;
    const int result = inner_->pubsync();
    if (result != 0) Record();
    return result;
  }

 private:
  void Record() {
    if (error == 0) error = errno != 0 ? errno : EIO;
  }
  std::streambuf* inner_;
};

const char* programName = "";
FailureRecorder* recorder = nullptr;
bool lossReported = false;  // the program has said it already (LostOutput)

std::string Reason(const std::ostream& out) {
  const int error = &out == &std::cout && recorder != nullptr ? recorder->error : errno;
  return error != 0 ? std::strerror(error) : std::strerror(EIO);
}

void ExitIfStandardOutputLost() {
  std::cout.flush();
  errno = 0;
  const bool fileLost = std::fflush(stdout) != 0 || std::ferror(stdout);
  if (fileLost && recorder != nullptr && recorder->error == 0) recorder->error = errno != 0 ? errno : EIO;
  if (!(std::cout.fail() || fileLost) || lossReported) return;
  const std::string message = std::string(programName) + ": standard output: cannot write (" + Reason(std::cout) +
                              "); what the program printed there is incomplete\n";
  std::fputs(message.c_str(), stderr);
  std::_Exit(1);
}

}  // namespace

std::string LostOutput(std::ostream& out) {
  errno = 0;
  if (out.flush()) return "";
  if (&out == &std::cout) lossReported = true;
  return "standard output: cannot write (" + Reason(out) + ")";
}

void CheckStandardOutputAtExit(const char* program) {
  programName = program;
  // Never destroyed: std::cout is flushed once more after every static
  // object of the program has gone.
  recorder = new FailureRecorder(std::cout.rdbuf());
  std::cout.rdbuf(recorder);
  std::atexit(ExitIfStandardOutputLost);
}
