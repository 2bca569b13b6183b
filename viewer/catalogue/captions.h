// The captions of a piece's page, from the fields of its catalogue row.
#pragma once

#include <QString>

#include "viewer/shell/data/variant.h"

namespace viewer {

// A field as a caption shows it: a text as stored, a number in its shortest decimal form, and
// empty text for a null.
QString CaptionText(const Variant& value);

// The price caption: a number formatted with "###,###,##0.00 €" in the separators of the user's
// locale (1.234,50 € with Spanish settings); empty text for a null.
QString PriceCaption(const Variant& value);

}  // namespace viewer
