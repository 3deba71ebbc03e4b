#pragma once
// What a program writes to standard output must arrive: a full disk, a file
// size limit (ulimit -f) or /dev/full lose it without a signal, and the
// program would end with status 0 as if it had been read.
#include <ostream>
#include <string>

// "" when everything written to `out` has arrived (it is flushed first);
// otherwise what was lost and why, for a message: "standard output: cannot
// write (No space left on device)". The caller reports it; the check at
// exit then adds nothing.
std::string LostOutput(std::ostream& out);

// At the program's end (return from main or exit), flushes standard output;
// when anything written to it was lost, says so on standard error, after
// `program`'s name, and ends with status 1. Call it first in main, after
// std::ios::sync_with_stdio (which replaces std::cout's buffer).
void CheckStandardOutputAtExit(const char* program);
