#include "convert/conversion_run.h"

#include <cerrno>

#include "convert/rules.h"
#include "platform/directory_search.h"
#include "textio/errors.h"
#include "textio/line_list.h"
#include "textio/log_file.h"

namespace ravelin {

const std::string& RefuseSeparators(const std::string& name) {
  if (name.find('\\') != std::string::npos) {
    throw EInOutError({platform::FailureKind::kInvalidFilename, EINVAL});
  }
  return name;
}

namespace {

void ConvertFile(ConversionControls& controls, int number) {
  LineList lines;
  TLogFile source(controls.SourceFolder() + RefuseSeparators(controls.FileAt(number)));
  source.OpenToRead();
  source.ReadAllLines(lines);
  source.CloseLog();
  TLogFile output(controls.DestinationFolder() +
                  OutputName(RefuseSeparators(controls.FileAt(number))));
  output.OpenToWrite();
  LineConverter converter;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    converter.Take(lines[i], output);
  }
  output.CloseLog();
}

void ShowFinished(ConversionControls& controls, int finished) {
  controls.SetConvertedCount(finished);
  controls.SetProgressPosition(finished);
  controls.ProcessPendingEvents();
}

}  // namespace

std::string NormalizeFolder(std::string folder) {
  if (folder.empty() || folder.back() != '\\') {
    folder.push_back('\\');
  }
  return folder;
}

std::string OutputName(const std::string& history_name) {
  return history_name.size() > kHistoryPrefix.size() ? history_name.substr(kHistoryPrefix.size())
                                                     : std::string();
}

void Listing(ConversionControls& controls) {
  controls.ClearFileList();
  // A field that already ends with a backslash is left alone, not rewritten.
  if (std::string source = controls.SourceFolder(); NormalizeFolder(source) != source) {
    controls.SetSourceFolder(NormalizeFolder(source));
  }
  if (std::string destination = controls.DestinationFolder();
      NormalizeFolder(destination) != destination) {
    controls.SetDestinationFolder(NormalizeFolder(destination));
  }
  for (const std::string& name :
       platform::FindMatching(controls.SourceFolder() + std::string(kHistoryPattern))) {
    controls.AppendFile(name);
  }
  controls.SetFoundCount(controls.FileCount());
}

void ConversionRun(ConversionControls& controls) {
  Listing(controls);
  controls.SetConvertedCount(0);
  const int count = controls.FileCount();
  controls.SetProgressMaximum(count);
  controls.SetProgressPosition(0);  // a second run must not show a full bar during its first file
  for (int number = 0; number < count; ++number) {
    try {
      ConvertFile(controls, number);
    } catch (const EStopRequested&) {
      throw;  // not a failure of this file: the whole run ends
    } catch (const Exception& failure) {
      if (!controls.GoOnAfterFailure(number, failure)) {
        throw;
      }
    }
    ShowFinished(controls, number + 1);
  }
  ShowFinished(controls, count);
}

}  // namespace ravelin
