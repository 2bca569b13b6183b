// Form2, the catalogue screen: the tree of groups and pieces on the left, the picture area on
// the right with the page of the chosen piece, the introductory paragraph until the first
// click, and a document below. This file lays out its controls; the catalogue's behaviour
// (viewer/catalogue/catalogue.h) handles their events.
#pragma once

#include "viewer/catalogue/catalogue.h"
#include "viewer/shell/data/data_control.h"
#include "viewer/shell/forms/control_array.h"
#include "viewer/shell/forms/form.h"
#include "viewer/shell/forms/image.h"
#include "viewer/shell/forms/label.h"
#include "viewer/shell/forms/picture_box.h"
#include "viewer/shell/forms/rich_text_box.h"
#include "viewer/shell/forms/shape.h"
#include "viewer/shell/forms/tree_view.h"

namespace viewer {

class Program;

class Form2 : public forms::Form {
  Q_OBJECT

 public:
  explicit Form2(Program& program);

  // The record sources: the catalogue table and the order table, both of the catalogue file.
  DataControl Data2;
  DataControl Data1;

  forms::PictureBox Picture1;  // hidden; measures a photograph before it is shown
  forms::TreeView TreeView1;
  forms::RichTextBox RichTextBox1;
  forms::Image Image2;  // the light emblem
  forms::ControlArray<forms::Shape, 4> Shape1;
  forms::Label Label9;  // "Salir"
  forms::Label Label8;  // "Siguiente"
  forms::Label Label7;  // "Anterior"
  forms::Label Label6;  // the piece's number
  forms::Label Label5;  // "Número:"
  forms::Label Label4;  // the piece's price
  forms::Label Label3;  // "Precio"
  forms::Label Label2;  // the piece's measures
  forms::Label Label1;  // "Medidas (m.)"
  forms::ControlArray<forms::Image, 4> Image1;
  forms::Label Label11;  // the introductory paragraph

 private:
  Catalogue catalogue_;
};

}  // namespace viewer
