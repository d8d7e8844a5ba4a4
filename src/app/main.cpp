// ravelin: the window program. Reads no environment or settings of its own, and of the command
// line only --help and --version.
#include "app/application.h"
#include "app/command_line.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  const ravelin::app::Request request = ravelin::app::ReadCommandLine(argc, argv);
  if (request != ravelin::app::Request::kWindow) {
    return ravelin::app::Answer(request);
  }
  ravelin::app::TApplication application(argc, argv);
  ravelin::ui::TForm1 form1;
  form1.show();
  application.exec();
  return 0;
}
