// The two commands: the listing of the history files and the conversion run over them.
#pragma once

#include <string>
#include <string_view>

#include "convert/controls.h"

namespace ravelin {

// The name every DiChat history file begins with; brackets are literal.
inline constexpr std::string_view kHistoryPrefix = "D[i]Chat_hist_";
inline constexpr std::string_view kHistoryPattern = "D[i]Chat_hist_*.txt";

// A folder text with one backslash appended when it does not end with one ("" becomes "\").
std::string NormalizeFolder(std::string folder);

// The name a history file is converted into: its name without the first 14 characters.
std::string OutputName(const std::string& history_name);

// `name`, when it holds no backslash; raises EInOutError "Invalid filename" for `folder` +
// `name` when it does. A backslash is a folder separator in every path built from a folder
// field and a name. Linux allows one in a name, where it would lead the path elsewhere: such a
// name is never read or written through.
const std::string& RefuseSeparators(const std::string& name, const std::string& folder);

// Rebuilds the file list from the source folder and sets the found counter; normalises both
// folder fields. A folder that is missing or cannot be searched gives an empty list.
void Listing(ConversionControls& controls);

// The listing, then every listed file converted into the destination folder in list order,
// the converted counter and the progress bar following. The first failure ends the run and
// propagates, unless the controls' GoOnAfterFailure lets the run go on with the next file;
// files finished before it stay.
void ConversionRun(ConversionControls& controls);

}  // namespace ravelin
