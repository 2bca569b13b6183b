/*
 * Sets the form's design, names the two record sources, then places, styles and stacks every
 * control, connecting no events. Members initialise in declaration order, so catalogue_, declared
 * last, is built after every control exists but before this body runs: at that point nothing is
 * placed yet and neither record source is named.
 */
#include "viewer/screens/form2.h"

#include "viewer/screens/emblems.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/appearance.h"

namespace viewer {
namespace {

using namespace forms;

// What Label11 says until the visitor first clicks a node.
const char kIntroduction[] =
    "LA ACADEMIA DE ORVALIA HA PUBLICADO EN DIVERSAS OCASIONES EL CATÁLOGO DE LOS VACIADOS EN "
    "ESCAYOLA QUE PUEDEN ADQUIRIRSE, OBTENIDOS DE LAS OBRAS DE SU COLECCIÓN Y DE SUS ANTIGUOS "
    "MOLDES. EN ESTA EDICIÓN LAS PIEZAS CONSERVAN LOS NOMBRES CON LOS QUE EL TALLER DE VACIADOS "
    "LAS HA CONOCIDO SIEMPRE, Y QUE EN ALGUNOS CASOS NO COINCIDEN CON LOS QUE HOY SE EMPLEAN PARA "
    "DESIGNAR LAS OBRAS ORIGINALES. SE HAN MANTENIDO PORQUE FORMAN PARTE DE LA HISTORIA DEL TALLER "
    "Y AYUDAN A IDENTIFICAR CADA MOLDE.";

// A caption or a value beside one, in Arial 12 bold, sized to its text.
void LayText(Label& label, float left, float top, float width, const QString& caption, int style) {
  // All captions share the height 285 and the font; only position, width, text and style differ.
  label.Place(left, top, width, 285);
  label.setFont(ScreenFont("Arial", 12, style));
  label.SetFits(true);
  label.SetCaption(caption);
}

}  // namespace

Form2::Form2(Program& program)
    : Form(program.runtime),
      Picture1(this),
      TreeView1(this),
      RichTextBox1(this),
      Image2(this),
      Shape1(this),
      Label9(this),
      Label8(this),
      Label7(this),
      Label6(this),
      Label5(this),
      Label4(this),
      Label3(this),
      Label2(this),
      Label1(this),
      Image1(this),
      Label11(this),
      catalogue_(*this, program) {
  Design("Catálogo", FaceColour(), 11865, 8640);
  Data2.SetRecordSource("Pedido");
  Data1.SetRecordSource("Catalogo");

  Picture1.Place(9720, 5520, 1215, 495);
  Picture1.SetVisible(false);
  TreeView1.Place(0, 720, 4215, 6735);
  TreeView1.setFont(ScreenFont("Arial", 9.75, kBold));
  // The document box lines up under the frame: its left of 4320 is that of Shape1(0), and its top
  // at 7800 clears the frame's bottom at 7440.
  RichTextBox1.Place(4320, 7800, 7455, 855);
  RichTextBox1.SetDefaultFont(ScreenFont("Arial", 8.25, kItalic));
  RichTextBox1.SetBackColor(FaceColour());
  Image2.Place(10920, 6360, 705, 1065);
  Image2.SetPicture(LightEmblem());

  // Shape1(0) is the photograph frame: its left, top and side equal kFrameLeft, kFrameTop and
  // kFrameSide, the square in which FitInFrame centres pictures.
  Shape1(0).Place(4320, 0, 7440, 7440);
  Shape1(0).SetBorderWidth(3);
  // Shapes 1 to 3 and Image1 share the 1215 by 495 size of the hidden Picture1, apart from
  // Image1(0) at 1200 by 480.
  Shape1(3).Place(6240, 1680, 1215, 495);
  Shape1(2).Place(4560, 1680, 1215, 495);
  Shape1(1).Place(6120, 600, 1215, 495);
  for (int i = 1; i <= 3; ++i)
    Shape1(i).SetBorderWidth(2);

  LayText(Label9, 360, 120, 510, "Salir", kBold | kUnderline);
  Label9.SetForeColor(kMaroon);
  // Anterior and Siguiente sit at 7440, the frame's bottom edge, and start hidden.
  LayText(Label8, 8400, 7440, 1080, "Siguiente", kBold | kUnderline);
  Label8.SetForeColor(kBlue);
  Label8.SetVisible(false);
  LayText(Label7, 7320, 7440, 915, "Anterior", kBold | kUnderline);
  Label7.SetForeColor(kBlue);
  Label7.SetVisible(false);
  // The value labels start empty and 60 wide beside their captions: the number at 1320, the price
  // at 2880, the measures at 1920 on the row below.
  LayText(Label6, 1320, 7680, 60, "", kBold | kUnderline);
  LayText(Label5, 120, 7680, 1005, "Número:", kBold);
  LayText(Label4, 2880, 7680, 60, "", kBold | kUnderline);
  LayText(Label3, 1920, 7680, 735, "Precio", kBold);
  LayText(Label2, 1920, 8040, 60, "", kBold | kUnderline);
  LayText(Label1, 120, 8040, 1440, "Medidas (m.)", kBold);

  Image1(3).Place(6120, 3000, 1215, 495);
  Image1(2).Place(4560, 3000, 1215, 495);
  Image1(1).Place(6120, 2280, 1215, 495);
  Image1(0).Place(4560, 2280, 1200, 480);

  Label11.Place(4440, 1920, 7215, 4335);
  Label11.setFont(ScreenFont("Times New Roman", 12, kBold));
  Label11.SetCentredParagraph(true);
  Label11.SetCaption(QString::fromUtf8(kIntroduction));

  StackFrontToBack({&Picture1,  &TreeView1, &RichTextBox1, &Image2,    &Shape1(0), &Label9,
                    &Label8,    &Label7,    &Label6,       &Label5,    &Label4,    &Label3,
                    &Label2,    &Label1,    &Image1(3),    &Image1(2), &Image1(1), &Image1(0),
                    &Shape1(3), &Shape1(2), &Shape1(1),    &Label11});
}

}  // namespace viewer
