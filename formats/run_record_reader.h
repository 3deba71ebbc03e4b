#pragma once
// Reading back what other programs need from a run's "run.json": whether the
// run finished, which inputs it read, and its burn-in and lag.
#include <string>

struct RunRecordInputs {
  std::string status;          // running, finished or failed
  std::string dataSha256;      // of the data.txt the run read; empty when unknown
  std::string pedigreeSha256;  // of the pedi.txt the run read; empty when unknown
  long burnIn = -1;            // the chain's burn-in and lag in sweeps; -1 when unknown
  long lag = -1;
};

// False with the reason in `*error` when the file cannot be read or is not
// a run record.
bool ReadRunRecordInputs(const std::string& path, RunRecordInputs* inputs, std::string* error);
