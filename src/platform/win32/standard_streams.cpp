/*
 * Does no work on Windows: the call just returns 0.
 */
#include "platform/standard_streams.h"

namespace ravelin::platform {

unsigned OpenClosedStandardStreams() {
  return 0;
}

}  // namespace ravelin::platform
