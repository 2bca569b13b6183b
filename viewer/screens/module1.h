// The viewer's process-wide variables. Every screen reads them; they live as long as the
// program and hold no routines.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace viewer {

struct Module1 {
  // The data folder as a DOS path, written once at start-up; empty when none was found, so
  // that every content path is then its relative part alone ("\sello.jpg").
  std::string DataFolder;
  // Ticks of the title screen's intro timer.
  int16_t TickCount = 0;
  // The photographs of the catalogue piece on display: file names, the one shown, the last one.
  std::array<std::string, 1000> PictureNames;
  int16_t CurrentPicture = 0;
  int16_t LastPicture = 0;
};

}  // namespace viewer
