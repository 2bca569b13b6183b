// Pictures of RTF documents: the bytes of a {\pict ...} group and the properties that say what
// they are and how large to show them.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace viewer::richtext {

struct PictureProperties {
  enum class Kind { Unknown, Png, Jpeg, WindowsMetafile, DeviceIndependentBitmap };

  Kind kind = Kind::Unknown;
  int width = 0;  // \picw, \pich: for a metafile, its size in hundredths of a millimetre
  int height = 0;
  int goalWidth = 0;  // \picwgoal, \pichgoal: twips
  int goalHeight = 0;
  int scaleX = 100;  // \picscalex, \picscaley: percent
  int scaleY = 100;
};

struct DecodedPicture {
  QImage image;  // null when the picture cannot be shown
  QSizeF size;   // pixels to show it at
};

// The picture in `data` and the size to show it at: the goal size when the document gives one,
// else the picture's own size, each scaled by the document's percentages. A metafile is shown
// through the bitmap it draws (WordPad and Word wrap pasted bitmaps in one) or, when it draws
// no bitmap, by playing its lines, shapes and text. Unknown kinds (EMF, PICT) and damaged data
// give a null image.
DecodedPicture DecodePicture(const PictureProperties& properties, const QByteArray& data);

}  // namespace viewer::richtext
