// Windows metafiles (WMF), the picture format of WordPad and of Word's older pictures. A
// metafile is a header and a list of drawing records, each a 32-bit size in 16-bit words, a
// 16-bit function number and its parameters. WordPad wraps every pasted bitmap in one record
// that carries a DIB; Word draws its own pictures with lines, shapes and text.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace viewer::richtext {

// The DIB of the first record that draws a bitmap, if the metafile has one.
std::optional<QByteArray> BitmapOfMetafile(const QByteArray& wmf);

// Plays the metafile's lines, shapes and text onto a transparent picture of `size` pixels, its
// window stretched to the whole picture. Other records are passed over; a metafile that draws
// nothing gives a null image.
QImage DrawMetafile(const QByteArray& wmf, QSize size);

}  // namespace viewer::richtext
