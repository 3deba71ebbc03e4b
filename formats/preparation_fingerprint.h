#pragma once
// The fingerprint repgibbs-prep leaves beside the inputs it writes, in
// "prep_fingerprint.txt":
//
//   fingerprint <sha256 over the two lines below>
//   data.txt <bytes> <sha256 of data.txt>
//   pedi.txt <bytes> <sha256 of pedi.txt>
//
// repgibbs copies it into its run record, and backmap compares the inputs a
// run read with the preparation whose animal map it uses, so that breeding
// values are never put under the identifiers of another preparation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr const char* kFingerprintFileName = "prep_fingerprint.txt";

struct PreparationFingerprint {
  std::string fingerprint;  // 64 hexadecimal digits
  std::uint64_t dataBytes = 0;
  std::string dataSha256;
  std::uint64_t pedigreeBytes = 0;
  std::string pedigreeSha256;
};

// The fingerprint of a data.txt and a pedi.txt with these hashes: one value
// that changes when either file changes.
std::string FingerprintOfInputs(std::string_view dataSha256, std::string_view pedigreeSha256);

// Fingerprint of the texts of data.txt and pedi.txt.
PreparationFingerprint FingerprintOfTexts(std::string_view dataText, std::string_view pedigreeText);

std::string FormatFingerprintFile(const PreparationFingerprint& fingerprint);

// Reads the text of the fingerprint file `path`; throws UserError with
// "path: line N: " and what was expected when it is not one (or its first
// line does not match the two hashes).
PreparationFingerprint ParseFingerprintFile(std::string_view text, const std::string& path);
// The same, nothing when the text is not a fingerprint file.
std::optional<PreparationFingerprint> FingerprintIfValid(std::string_view text);
