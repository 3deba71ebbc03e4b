#pragma once
// Reading back what other programs need from a run's "run.json": whether the
// run finished, which inputs it read, and its burn-in and lag.
#include <optional>
#include <string>
#include <vector>

// One chain of the run as its record lists it.
struct RecordedChainOrigin {
  std::string results;     // "Results.txt", "Results.chain2.txt", ...
  bool hasStream = false;  // long-period generator
  unsigned long long stream = 0;
  bool hasFirstState = false;  // classic generator
  double firstState = 0.0;
};

struct RunRecordInputs {
  std::string status;          // running, finished or failed
  std::string error;           // a failed run's message; empty otherwise
  std::string dataSha256;      // of the data.txt the run read; empty when unknown
  std::string pedigreeSha256;  // of the pedi.txt the run read; empty when unknown
  long burnIn = -1;            // the chain's burn-in and lag in sweeps; -1 when unknown
  long lag = -1;
  std::string generator;  // classic or xoshiro256; empty when unknown
  std::string sampler;    // single-site, joint or joint-expanded; empty when unknown
  std::string deviates;   // approximate or exact; empty when unknown
  double seed = 0.0;
  long long sweeps = -1;                    // sweeps of each chain; -1 when unknown
  long long equations = -1;                 // of the model, from the answers; -1 when unknown
  std::vector<RecordedChainOrigin> chains;  // empty in records of single-chain versions
};

// Throws UserError when the file cannot be read or is not a run record.
RunRecordInputs ReadRunRecordInputs(const std::string& path);
// Nothing when the file cannot be read or is not a run record.
std::optional<RunRecordInputs> ReadRunRecordIfAny(const std::string& path);

inline constexpr const char* kRunRecordFileName = "run.json";

// The record of the run that wrote `file`: the run.json in its folder.
std::string RunRecordBeside(const std::string& file);

// Reads the record beside `file` when there is one that reads as a run
// record; `*recordPath` is its path either way.
bool ReadRunRecordBeside(const std::string& file, RunRecordInputs* inputs, std::string* recordPath);
