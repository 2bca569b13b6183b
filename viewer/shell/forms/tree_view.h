// A keyed tree. Nodes are added under a relative named by its key (or at the top without one);
// every key is unique. Positions count from 1 in the order the nodes were added.
#pragma once

#include <QHash>
#include <QString>
#include <deque>

#include "platform/exception.h"
#include "viewer/shell/forms/control.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace viewer::forms {

// Adding a node failed: its relative does not exist, or its key is already used.
class TreeError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TreeNode {
 public:
  TreeNode(QString key, QTreeWidgetItem* item) : key_(std::move(key)), item_(item) {}

  const QString& Key() const { return key_; }
  QString Text() const;
  bool Expanded() const;
  void SetExpanded(bool expanded);

 private:
  friend class TreeView;

  QString key_;
  QTreeWidgetItem* item_;
};

class TreeView : public Control {
  Q_OBJECT

 public:
  explicit TreeView(QWidget* parent);

  // Adds a node as the last child of the node keyed `relative` (an empty relative puts it at
  // the top). Throws TreeError "Element not found" for a relative that does not exist and
  // "Key is not unique in collection" for a key already used.
  TreeNode& Add(const QString& relative, const QString& key, const QString& text);
  void Clear();
  int Count() const { return static_cast<int>(nodes_.size()); }
  // The node at `position`, 1 to Count().
  TreeNode& Node(int position);

  // 0 the default pointer, 11 the hourglass, over the tree.
  int MousePointer() const { return pointer_; }
  void SetMousePointer(int pointer);

 signals:
  // A node was chosen: clicked, or selected with the keyboard.
  void NodeClick(TreeNode& node);

 private:
  void Choose(QTreeWidgetItem* item);

  QTreeWidget* tree_;
  std::deque<TreeNode> nodes_;  // in the order added; a deque keeps references valid
  QHash<QString, qsizetype> positions_;
  int pointer_ = 0;
};

}  // namespace viewer::forms
