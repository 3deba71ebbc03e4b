/*
 * Builds, writes and reads back the three-line fingerprint of a preparation's data and pedigree
 * files. FingerprintOfTexts hashes both texts and derives one fingerprint from the two hashes with
 * FingerprintOfInputs. FormatFingerprintFile writes the three lines. FingerprintProblem parses
 * them back, and ParseFingerprintFile turns its message into UserError while FingerprintIfValid
 * turns it into nullopt.
 */
#include "formats/preparation_fingerprint.h"

#include <sstream>

#include "formats/run_folder.h"
#include "io/file_digest.h"
#include "io/user_error.h"

namespace {

// Exactly 64 lowercase hex digits: an uppercase digit or another length fails.
bool IsSha256Hex(const std::string& text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string FingerprintOfInputs(std::string_view dataSha256, std::string_view pedigreeSha256) {
  // The hashed text is "name hash" per file, each ending in a line end. Byte counts are left out,
  // so the fingerprint depends only on the two hashes.
  std::string both = std::string(kDataFileName) + ' ';
  both += dataSha256;
  both += '\n';
  both += kPedigreeFileName;
  both += ' ';
  both += pedigreeSha256;
  both += '\n';
  return Sha256Hex(both);
}

PreparationFingerprint FingerprintOfTexts(std::string_view dataText, std::string_view pedigreeText) {
  PreparationFingerprint f;
  f.dataBytes = dataText.size();
  f.dataSha256 = Sha256Hex(dataText);
  f.pedigreeBytes = pedigreeText.size();
  f.pedigreeSha256 = Sha256Hex(pedigreeText);
  f.fingerprint = FingerprintOfInputs(f.dataSha256, f.pedigreeSha256);
  return f;
}

std::string FormatFingerprintFile(const PreparationFingerprint& f) {
  // The same order, single spaces and final line end that FingerprintProblem expects.
  return "fingerprint " + f.fingerprint + '\n' + kDataFileName + ' ' + std::to_string(f.dataBytes) + ' ' +
         f.dataSha256 + '\n' + kPedigreeFileName + ' ' + std::to_string(f.pedigreeBytes) + ' ' + f.pedigreeSha256 +
         '\n';
}

namespace {

// What makes `text` no fingerprint file ("line N: ..."), or "" with `f` read.
std::string FingerprintProblem(std::string_view text, PreparationFingerprint& f) {
  std::istringstream in{std::string(text)};
  std::string key[3], line;
  const char* expected[3] = {"fingerprint <sha256>", "data.txt <bytes> <sha256>", "pedi.txt <bytes> <sha256>"};
  for (int k = 0; k < 3; ++k) {
    // A missing line leaves `line` empty, so the check below fails with found "".
    std::getline(in, line);
    std::istringstream fields(line);
    std::string name, rest;
    bool ok = false;
    if (k == 0) {
      ok = bool(fields >> name >> f.fingerprint) && name == "fingerprint" && IsSha256Hex(f.fingerprint);
    } else {
      std::uint64_t& bytes = k == 1 ? f.dataBytes : f.pedigreeBytes;
      std::string& sha = k == 1 ? f.dataSha256 : f.pedigreeSha256;
      const char* file = k == 1 ? kDataFileName : kPedigreeFileName;
      ok = bool(fields >> name >> bytes >> sha) && name == file && IsSha256Hex(sha);
    }
    // Reading one more token catches anything after the expected fields.
    if (!ok || (fields >> rest))
      return "line " + std::to_string(k + 1) + ": expected \"" + expected[k] + "\", found \"" + line + "\"";
  }
  if (FingerprintOfInputs(f.dataSha256, f.pedigreeSha256) != f.fingerprint)
    return "line 1: the fingerprint does not belong to the hashes of lines 2 and 3 (the file was edited)";
  return "";
}

}  // namespace

PreparationFingerprint ParseFingerprintFile(std::string_view text, const std::string& path) {
  PreparationFingerprint f;
  if (const std::string problem = FingerprintProblem(text, f); !problem.empty()) throw UserError(path + ": " + problem);
  return f;
}

std::optional<PreparationFingerprint> FingerprintIfValid(std::string_view text) {
  PreparationFingerprint f;
  if (!FingerprintProblem(text, f).empty()) return std::nullopt;
  return f;
}
