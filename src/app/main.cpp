// ravelin: the window program. Reads no command line, environment or settings of its own.
#include "app/application.h"
#include "ui/main_form.h"

int main(int argc, char** argv) {
  ravelin::app::TApplication application(argc, argv);
  ravelin::ui::TForm1 form1;
  form1.show();
  application.exec();
  return 0;
}
