// A warning when the prepared model will not fit in the memory of the
// machine that runs repgibbs, naming the effect that needs most of it.
#pragma once

#include "diagnostics.h"
#include "pedigree_numbering.h"
#include "prep_settings.h"
#include "record_reader.h"

namespace prep {

void WarnMemory(const RecordSet& records, const NumberedPedigree& pedigree, const PrepSettings& settings,
                Diagnostics& diag);

}  // namespace prep
