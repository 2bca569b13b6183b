// The pictures supplied with the screens: the academy's emblem, dark for the pale yellow
// screens and light for the grey catalogue screen. Both are drawn by make_emblems at build
// time and compiled into the program.
#pragma once

#include <QImage>

namespace viewer {

QImage DarkEmblem();
QImage LightEmblem();

}  // namespace viewer
