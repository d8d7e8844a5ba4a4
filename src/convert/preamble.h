// A merge's preamble: the lines before the first message of each side. The existing file's stay
// first; the converted history's follow unless the existing ones hold them already, alone or
// among others (a preamble that an earlier merge appended).
#pragma once

#include <vector>

#include "convert/message_comparison.h"
#include "convert/message_stream.h"

namespace ravelin {

// A preamble's pieces in their order: a history has one, and a merge one more for each side
// whose preamble it appended.
using PreamblePieces = std::vector<HistoryMessage>;

// Whether `lines` stands whole in `text`, line ends aside, from a line's start: as the same
// lines, or, when `lines` is held, anywhere in it.
bool PreambleHolds(MessageComparison& compare, const PreamblePieces& text,
                   const HistoryMessage& lines);

}  // namespace ravelin
