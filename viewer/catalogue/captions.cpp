/*
 * Builds caption text from catalogue field values; PriceCaption formats numbers itself and passes
 * every other value to CaptionText.
 */
#include "viewer/catalogue/captions.h"

#include "viewer/shell/forms/number_format.h"

namespace viewer {

QString CaptionText(const Variant& value) {
  if (value.IsText()) return QString::fromStdString(value.Text());
  if (value.IsNumber()) return QString::number(value.Number(), 'g', QLocale::FloatingPointShortest);
  return {};
}

QString PriceCaption(const Variant& value) {
  // So a price stored as text shows unchanged, and a null gives empty text.
  if (!value.IsNumber()) return CaptionText(value);
  return forms::FormatNumber(value.Number(), "###,###,##0.00 €", forms::UserNumericLocale());
}

}  // namespace viewer
