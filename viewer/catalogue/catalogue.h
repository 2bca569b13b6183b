// The catalogue screen's behaviour, the handlers of Form2's events: opening the catalogue file
// when the screen is loaded, building the tree of groups and pieces each time it is activated,
// and the page of the node the visitor clicks: a piece's photographs one at a time, fitted into
// the square frame, with its number, measures and price, and the paging entries.
#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "viewer/catalogue/photographs.h"

namespace platform {
class Exception;
}

namespace viewer {

class DataControl;
class Form2;
class Program;
struct Module1;
struct NodeKey;

namespace forms {
class Runtime;
class TreeNode;
}  // namespace forms

class Catalogue : public QObject {
  Q_OBJECT

 public:
  // Hooks the handlers to the screen's events; the screen outlives this.
  Catalogue(Form2& form, Program& program);

 private:
  void Form2_Load();
  void Form2_Activate();
  void TreeView1_NodeClick(forms::TreeNode& node);
  void Label7_Click();
  void Label8_Click();
  void Label9_Click();
  void FitPicture(const std::string& path);

  void AddCatalogueRows();
  void ClearPage();
  void EmptyPlaces(bool images_visible, bool frames_visible);
  void ShowPiece(const NodeKey& key);
  bool ListPictures(const QString& number);
  void ShowCaptions(const NodeKey& key);
  std::string PicturePath(int index) const;
  bool Refreshed(DataControl& data);
  void Report(const platform::Exception& error);

  Form2& form_;
  Module1& module1_;
  forms::Runtime& runtime_;
  // The photographs folder, listed at each activation.
  std::optional<Photographs> photographs_;
  // The data failure last shown, not shown again until a record source has read well: a file
  // that cannot be read is reported once, not by every refresh that meets it.
  std::string reported_;
};

}  // namespace viewer
