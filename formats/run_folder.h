#pragma once
// The files of a run folder, under the names the programs give them:
// repgibbs reads data.txt, pedi.txt and title.txt and writes the chains'
// Results and Solutions files (formats/chain_files.h), the run record and
// its checkpoint; repgibbs-prep writes the inputs beside answers.txt and
// tables of its own. A program that writes into a folder it reads leaves
// these names alone.
#include <filesystem>
#include <string>
#include <vector>

// The inputs of a run.
inline constexpr const char* kDataFileName = "data.txt";
inline constexpr const char* kPedigreeFileName = "pedi.txt";
inline constexpr const char* kTitleFileName = "title.txt";      // column titles, optional
inline constexpr const char* kAnswersFileName = "answers.txt";  // the answers, written by repgibbs-prep
inline constexpr const char* kCheckpointFileName = "checkpoint.repgibbs";
inline constexpr const char* kLockFileName = "repgibbs.lock";  // held while a run works in the folder

// The path of the file `name` of the run folder `directory`: the name alone
// for the working directory (".").
std::string InRunFolder(const std::string& directory, const std::string& name);

// What the file `name` is to a run ("the run record"), or "" when a run
// folder holds no file of that name.
std::string RunFolderFileRole(const std::string& name);

// The files of `folder` that belong to a run, as RunFolderFileRole tells them.
std::vector<std::filesystem::path> RunFolderFiles(const std::filesystem::path& folder);
