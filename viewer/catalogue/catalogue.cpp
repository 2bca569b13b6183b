#include "viewer/catalogue/catalogue.h"

#include <algorithm>
#include <iostream>

#include "viewer/catalogue/captions.h"
#include "viewer/catalogue/frame_fit.h"
#include "viewer/catalogue/node_key.h"
#include "viewer/screens/form2.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/mouse_pointer.h"
#include "viewer/shell/forms/picture.h"
#include "viewer/shell/forms/runtime.h"
#include "viewer/shell/forms/twips.h"

namespace viewer {
namespace {

using namespace forms;

constexpr char kRootKey[] = "X";
constexpr char kGroupNumber[] = "000";
constexpr char kCatalogueStatement[] = "Select * from catalogo order by grupo,num";
// The piece's group code and number go to the statement as bound values, never as SQL text.
constexpr char kPieceStatement[] = "Select * from catalogo where grupo = ? and num = ?";

}  // namespace

Catalogue::Catalogue(Form2& form, Program& program)
    : form_(form), module1_(program.module1), runtime_(program.runtime) {
  connect(&form_, &Form::Load, this, &Catalogue::Form2_Load);
  connect(&form_, &Form::Activate, this, &Catalogue::Form2_Activate);
  connect(&form_.TreeView1, &TreeView::NodeClick, this, &Catalogue::TreeView1_NodeClick);
  connect(&form_.Label7, &Label::Click, this, &Catalogue::Label7_Click);
  connect(&form_.Label8, &Label::Click, this, &Catalogue::Label8_Click);
  connect(&form_.Label9, &Label::Click, this, &Catalogue::Label9_Click);
}

// Both record sources open the catalogue file: Data1 its catalogue table, Data2 its order
// table, which nothing reads afterwards.
void Catalogue::Form2_Load() {
  const std::string database = module1_.DataFolder + "\\Moldbase.mdb";
  form_.Data1.SetDatabaseName(database);
  form_.Data2.SetDatabaseName(database);
  // A file that cannot be opened is reported once.
  if (Refreshed(form_.Data1)) Refreshed(form_.Data2);
}

// The tree is built anew from the catalogue, only its root expanded, and the introduction
// stands in the picture area again. The photographs folder is listed anew, once for all the
// clicks until the next activation.
void Catalogue::Form2_Activate() {
  form_.Label11.SetVisible(true);
  form_.TreeView1.SetVisible(false);
  form_.TreeView1.Clear();
  form_.SetTop(0);
  form_.SetLeft(0);
  form_.Shape1(0).SetVisible(false);
  form_.Image1(0).SetVisible(false);
  form_.RichTextBox1.SetFileName(module1_.DataFolder + "\\Creditos\\nombre.rtf");
  form_.Data1.SetRecordSource(kCatalogueStatement);
  Refreshed(form_.Data1);
  form_.TreeView1.Add("", kRootKey, "Catálogo");
  AddCatalogueRows();
  form_.TreeView1.Refresh();
  form_.TreeView1.Node(1).SetExpanded(true);
  form_.TreeView1.SetVisible(true);
  photographs_.emplace(module1_.DataFolder + "\\yesaria\\");
}

// One node per row, in the statement's order: a group heading under the root, a piece under
// its group's heading. A row the tree cannot take (its heading missing, its key used before)
// is left out with a warning, and the rest is built.
void Catalogue::AddCatalogueRows() {
  try {
    for (Recordset& rows = form_.Data1.Recordset(); !rows.Eof(); rows.MoveNext()) {
      const QString group = CaptionText(rows.Fields("grupo").Value());
      const QString number = CaptionText(rows.Fields("num").Value());
      const QString relative = number == kGroupNumber ? kRootKey : RowKey(group, kGroupNumber);
      const QString key = RowKey(group, number);
      try {
        form_.TreeView1.Add(relative, key, CaptionText(rows.Fields("Titulo").Value()));
      } catch (const TreeError& error) {
        std::cerr << "yesaria: catalogue row " << key.toStdString() << " (under "
                  << relative.toStdString() << ") left out of the tree: " << error.Message()
                  << "\n";
      }
    }
  } catch (const DataError& error) {
    Report(error);
  }
}

void Catalogue::TreeView1_NodeClick(TreeNode& node) {
  ClearPage();
  const NodeKey key = DecodeKey(node.Key());
  switch (key.kind) {
    case NodeKey::Kind::Root:
      EmptyPlaces(/*images_visible=*/true, /*frames_visible=*/false);
      runtime_.SetMousePointer(kDefaultPointer);
      break;
    case NodeKey::Kind::Group:
      EmptyPlaces(/*images_visible=*/false, /*frames_visible=*/false);
      runtime_.SetMousePointer(kDefaultPointer);
      break;
    case NodeKey::Kind::Piece:
      ShowPiece(key);
      break;
  }
}

// Every page starts empty: no introduction, no paging entries ("Anterior" disabled,
// "Siguiente" enabled for a new piece), no pictures or frames, no captions.
void Catalogue::ClearPage() {
  form_.Label11.SetVisible(false);
  form_.Label7.SetVisible(false);
  form_.Label7.SetEnabled(false);
  form_.Label8.SetVisible(false);
  form_.Label8.SetEnabled(true);
  for (std::size_t i = 0; i < form_.Image1.Count(); ++i) {
    form_.Shape1(i).SetVisible(false);
    form_.Image1(i).SetVisible(false);
  }
  form_.Label2.SetCaption("");
  form_.Label4.SetCaption("");
  form_.Label6.SetCaption("");
}

// The four picture places without pictures.
void Catalogue::EmptyPlaces(bool images_visible, bool frames_visible) {
  for (std::size_t i = 0; i < form_.Image1.Count(); ++i) {
    form_.Image1(i).SetPicture(QImage());
    form_.Shape1(i).SetVisible(frames_visible);
    form_.Image1(i).SetVisible(images_visible);
  }
}

// A piece's page: its first photograph in the frame and its captions, with the paging entries
// when it has more than one photograph; four empty frames when it has none.
void Catalogue::ShowPiece(const NodeKey& key) {
  form_.Image1(0).SetVisible(false);
  if (!ListPictures(key.number)) {
    EmptyPlaces(/*images_visible=*/true, /*frames_visible=*/true);
    runtime_.SetMousePointer(kDefaultPointer);
    return;
  }
  runtime_.SetMousePointer(kDefaultPointer);
  module1_.CurrentPicture = 0;
  ShowCaptions(key);
  form_.TreeView1.SetMousePointer(kHourglass);
  if (module1_.LastPicture > 0) {
    form_.Label7.SetVisible(true);
    form_.Label8.SetVisible(true);
  }
  FitPicture(PicturePath(0));
  form_.TreeView1.SetMousePointer(kDefaultPointer);
}

// Fills PictureNames with the names of the piece's photographs and sets LastPicture; false
// when the piece has none. A piece keeps its first 1000 photographs.
bool Catalogue::ListPictures(const QString& number) {
  const std::vector<std::string> names =
      photographs_->Beginning(number, module1_.PictureNames.size());
  if (names.empty()) return false;
  std::ranges::copy(names, module1_.PictureNames.begin());
  module1_.LastPicture = static_cast<int16_t>(names.size() - 1);
  return true;
}

// The number, measures and price from the piece's row; a piece whose row is not found keeps
// empty captions.
void Catalogue::ShowCaptions(const NodeKey& key) {
  form_.Data1.SetRecordSource(kPieceStatement, {key.group.toStdString(), key.number.toStdString()});
  if (!Refreshed(form_.Data1) || form_.Data1.Recordset().Eof()) return;
  try {
    const Recordset& piece = form_.Data1.Recordset();
    form_.Label2.SetCaption(CaptionText(piece.Fields("medidas").Value()));
    form_.Label4.SetCaption(PriceCaption(piece.Fields("precio").Value()));
    form_.Label6.SetCaption(CaptionText(piece.Fields("num").Value()));
  } catch (const DataError& error) {
    Report(error);
  }
}

// "Anterior"
void Catalogue::Label7_Click() {
  if (module1_.CurrentPicture >= 1) {
    module1_.CurrentPicture--;
    if (module1_.CurrentPicture == 0) form_.Label7.SetEnabled(false);
  }
  form_.Label8.SetEnabled(true);
  FitPicture(PicturePath(module1_.CurrentPicture));
}

// "Siguiente"
void Catalogue::Label8_Click() {
  if (module1_.CurrentPicture < module1_.LastPicture) {
    module1_.CurrentPicture++;
    if (module1_.CurrentPicture == module1_.LastPicture) form_.Label8.SetEnabled(false);
  }
  form_.Label7.SetEnabled(true);
  FitPicture(PicturePath(module1_.CurrentPicture));
}

// "Salir": the screen hides and keeps its state.
void Catalogue::Label9_Click() {
  form_.Hide();
}

// Shows a photograph centred in the square frame, its longer side filling it, the frame drawn
// close around it. Picture1 takes the photograph's natural size from the file's header; the
// pixels are decoded afterwards, at the size they are shown. A file that is no picture leaves
// the whole frame empty; one that fails while decoding leaves its place in the frame empty.
void Catalogue::FitPicture(const std::string& path) {
  Image& image = form_.Image1(0);
  Shape& frame = form_.Shape1(0);
  image.SetVisible(false);
  PictureFile photograph(path);
  form_.Picture1.SetPicture(QImage(), photograph.NaturalSize());
  if (form_.Picture1.Width() > 0 && form_.Picture1.Height() > 0) {
    const FramePlace place = FitInFrame(form_.Picture1.Width(), form_.Picture1.Height());
    image.Place(place.left, place.top, place.width, place.height);
  } else {
    image.Place(kFrameLeft, kFrameTop, kFrameSide, kFrameSide);
  }
  frame.Place(image.Left(), image.Top(), image.Width(), image.Height());
  const QSize shown(ToPixels(image.Width()), ToPixels(image.Height()));
  form_.Picture1.SetPicture(photograph.Read(shown), photograph.NaturalSize());
  image.SetPicture(form_.Picture1.Picture());
  frame.SetVisible(true);
  image.SetVisible(true);
}

std::string Catalogue::PicturePath(int index) const {
  return module1_.DataFolder + "\\yesaria\\" + module1_.PictureNames.at(index);
}

// Refreshes a record source; a failure is shown to the visitor (once while it lasts) and leaves
// its record set empty.
bool Catalogue::Refreshed(DataControl& data) {
  try {
    data.Refresh();
    reported_.clear();
    return true;
  } catch (const DataError& error) {
    Report(error);
    return false;
  }
}

void Catalogue::Report(const platform::Exception& error) {
  if (error.Message() == reported_) return;
  reported_ = error.Message();
  runtime_.MsgBox(QString::fromStdString(reported_));
}

}  // namespace viewer
