// Any bytes as an RTF document: read into a QTextDocument, its text taken, and laid out for the
// presentation screen's box, as the viewer does with every document it shows.

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstddef>
#include <cstdint>

#include "viewer/shell/richtext/rtf_reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QTextDocument document;
  viewer::richtext::ReadRtf(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), document);
  viewer::richtext::DocumentText(document);
  document.setTextWidth(649);
  document.documentLayout()->documentSize();
  return 0;
}
