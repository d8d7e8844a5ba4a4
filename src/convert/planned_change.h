// What a conversion would do to its output, found in a dry run without writing anything.
#pragma once

#include <cstdint>

#include "convert/engine.h"
#include "convert/existing_history.h"
#include "convert/parted_conversion.h"
#include "convert/run_context.h"
#include "textio/line_block.h"
#include "textio/log_reader.h"

namespace ravelin {

// Converts the open history `source` (through `block`) to the end and compares the bytes with
// the file of the output name, `existing` (null when there is none): new, unchanged when they
// are that file's bytes exactly, else replaced. `size` is the conversion's size.
// `context` is told after each block; with `parts`, a large history's plain lines are converted
// on several cores.
OutputChange PlannedChange(LogReader& source, LineBlock& block, ExistingHistory* existing,
                           RunContext& context, std::uint64_t& size, PartedConversion* parts);

}  // namespace ravelin
