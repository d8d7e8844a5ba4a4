// Some of Qt's code (painting, string conversion) leaves the upper halves of the vector
// registers in use. Until a VZEROUPPER clears them, the processor runs the SSE code that follows
// slowly: a conversion run from the window took twice the time of the same run without Qt.
#pragma once

namespace ravelin::ui {

// Clears that state where the processor has it; elsewhere it does nothing.
void ClearUpperVectorState();

}  // namespace ravelin::ui
