#pragma once
// The one error a program shows its user. Its text is a whole message a user
// can act on: the file, the line or record, the field and what was expected
// ("file:line: " first, io/file_error.h). Readers, checks and writers of
// every layer throw it as it is; a program's main (repgibbs: its run
// driver) catches it, prints it after the program's name and chooses the
// exit status. A layer catches it only to add where it happened or to keep
// it as a note of its own (the run record's note on a damaged fingerprint),
// never to throw it again under another name.
#include <stdexcept>
#include <string>

struct UserError : std::runtime_error {
  explicit UserError(const std::string& message) : std::runtime_error(message) {}
};

// A command line the program cannot use; the message names the option and
// what it expects. Every program prints it after its name and exits with
// status 2.
struct UsageError : UserError {
  explicit UsageError(const std::string& message) : UserError(message) {}
};

// An internal invariant failed: a state that validated input cannot reach.
[[noreturn]] void InternalError(const std::string& what);
