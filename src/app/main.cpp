// ravelin: the window program. Reads of the command line only --help and --version, and of its
// settings only the folders last used (ui/folder_memory.h).
#include <QSocketNotifier>
#include <memory>

#include "app/application.h"
#include "app/command_line.h"
#include "platform/standard_streams.h"
#include "platform/stop_signals.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  // Before anything opens a file or a connection: none may take the number of a closed
  // standard stream (and a started desktop program may well have none).
  ravelin::platform::OpenClosedStandardStreams();
  const ravelin::app::Request request = ravelin::app::ReadCommandLine(argc, argv);
  if (request != ravelin::app::Request::kWindow) {
    return ravelin::app::Answer(request);
  }
  ravelin::app::TApplication application(argc, argv);
  const std::unique_ptr<ravelin::ui::FolderMemory> folders = ravelin::ui::SystemFolderMemory();
  ravelin::ui::TForm1 form1(nullptr, folders.get());

  // Asked to stop from outside (a session logging out, Ctrl-C in the terminal that started
  // it): the program ends at once. A run stops between two blocks and drops only the file it
  // was writing; the files finished before it are in place.
  ravelin::platform::InstallStopHandlers();
  QSocketNotifier stop(ravelin::platform::StopNotifier(), QSocketNotifier::Read);
  QObject::connect(&stop, &QSocketNotifier::activated, &application, [&form1] {
    if (!form1.CommandRunning()) {
      QCoreApplication::quit();
    }
  });

  form1.show();
  application.exec();
  if (int signal = ravelin::platform::StopSignal()) {
    ravelin::platform::EndBySignal(signal);
  }
  return 0;
}
