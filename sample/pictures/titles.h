// The title pictures of the viewer and the launcher's splash, drawn around the academy's
// emblem (a mask on a transparent ground).
#pragma once

#include <QImage>
#include <QString>

namespace sample {

// "sello.jpg", the emblem in plaster on a dark red ground, shown while the viewer starts; and
// "sello3.jpg", the title picture behind the menu, whose left part stays plain and light for the
// menu's entries. Both 1600 x 1200: the viewer stretches them over the screen. False when a
// file cannot be written.
bool WriteTitles(const QImage& emblem, const QString& folder);

// The launcher's splash, 392 x 216, a 24-bit BMP file.
bool WriteSplash(const QImage& emblem, const QString& path);

}  // namespace sample
