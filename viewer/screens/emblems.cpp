/*
 * Each call builds a fresh QImage from its ':/' resource path.
 */
#include "viewer/screens/emblems.h"

namespace viewer {

QImage DarkEmblem() {
  return QImage(":/pictures/emblem_dark.png");
}

QImage LightEmblem() {
  return QImage(":/pictures/emblem_light.png");
}

}  // namespace viewer
