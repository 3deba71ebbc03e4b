// A warning when the prepared model will not fit in the memory of the
// machine that runs repgibbs, naming the effect that needs most of it.
#pragma once

#include "diagnostics.h"
#include "model/memory_estimate.h"
#include "pedigree_numbering.h"
#include "prep_settings.h"
#include "record_reader.h"

namespace prep {

// The shape of the model the preparation writes: its counts, and per fixed
// effect its levels and the records and animals at its last level (none for
// a random effect of `settings`, whose every level has a column of its own,
// so its last level fills no row).
ModelShape ShapeOf(const RecordSet& records, const NumberedPedigree& pedigree, const PrepSettings& settings);

void WarnMemory(const RecordSet& records, const NumberedPedigree& pedigree, const PrepSettings& settings,
                Diagnostics& diag);

}  // namespace prep
