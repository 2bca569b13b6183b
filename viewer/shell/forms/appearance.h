// The colours and fonts the screens are laid out with.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace viewer::forms {

inline const QColor kPaleYellow{255, 255, 192};
inline const QColor kMaroon{128, 0, 0};
inline const QColor kBlue{0, 0, 255};

// The platform's colour for the face of buttons: the background of every screen, label and
// picture box that has no colour of its own.
QColor FaceColour();

enum FontStyle { kRegular = 0, kBold = 1, kItalic = 2, kUnderline = 4 };

// A font by its name as the screens give it ("Times New Roman", "Arial"); fontconfig finds the
// installed face that stands for it (the Liberation faces of the same metrics). The size in
// points is turned into whole pixels at 96 dots per inch, the resolution twips assume, so text
// measures the same on every display. Bold is weight 700, other text weight 400.
QFont ScreenFont(const QString& name, double points, int style);

}  // namespace viewer::forms
