#include "platform/text_encoding.h"

#include <windows.h>

namespace ravelin::platform {

bool SystemTextIsUtf8() {
  // Names come from the "A" functions, in the ANSI code page: the system shows them in it.
  return GetACP() == CP_UTF8;
}

}  // namespace ravelin::platform
