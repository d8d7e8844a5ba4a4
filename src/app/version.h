// The program's name on the desktop, its version and its licence, as the window program and
// ravelin-convert show them.
#pragma once

namespace ravelin::app {

// The desktop entry's name without ".desktop", also the AppStream id and the icon's name.
inline constexpr char kApplicationId[] = "io.github.ravelin.Ravelin";

inline constexpr char kVersion[] = "1.0.0.0";
inline constexpr char kCopyright[] = "Copyright (c) 2026 the Ravelin developers";
inline constexpr char kLicence[] = "MIT License";

}  // namespace ravelin::app
