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
  int goalWidth = 0;  // \picwgoal, \pichgoal: twips
  int goalHeight = 0;
  int scaleX = 100;  // \picscalex, \picscaley: percent
  int scaleY = 100;
};

// The picture in `data`, or a null image when it cannot be shown: a metafile is shown through
// the bitmap it draws (WordPad and Word wrap every pasted bitmap in one); a metafile of lines
// and shapes, an unknown kind and damaged data give a null image.
QImage DecodePicture(PictureProperties::Kind kind, const QByteArray& data);

// The size in pixels to show `image` at: the goal size when the document gives one, else the
// picture's own size, each scaled by the document's percentages.
QSizeF DisplaySize(const PictureProperties& properties, const QImage& image);

}  // namespace viewer::richtext
