#include "viewer/shell/forms/tree_view.h"

#include <QTreeWidget>
#include <QVBoxLayout>

#include "viewer/shell/forms/mouse_pointer.h"

namespace viewer::forms {

QString TreeNode::Text() const {
  return item_->text(0);
}

bool TreeNode::Expanded() const {
  return item_->isExpanded();
}

void TreeNode::SetExpanded(bool expanded) {
  item_->setExpanded(expanded);
}

TreeView::TreeView(QWidget* parent) : Control(parent, Kind::Windowed), tree_(new QTreeWidget) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  // Each item carries its node's index in nodes_, so a click finds the node without a search.
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    emit NodeClick(nodes_[item->data(0, Qt::UserRole).toLongLong()]);
  });
}

TreeNode& TreeView::Add(const QString& relative, const QString& key, const QString& text) {
  QTreeWidgetItem* parent = nullptr;
  if (!relative.isEmpty()) {
    const auto found = positions_.constFind(relative);
    if (found == positions_.cend()) throw TreeError("Element not found");
    parent = nodes_[*found].item_;
  }
  if (positions_.contains(key)) throw TreeError("Key is not unique in collection");

  auto* item = new QTreeWidgetItem(QStringList{text});
  const auto index = static_cast<qsizetype>(nodes_.size());
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<qlonglong>(index)));
  if (parent) {
    parent->addChild(item);
  } else {
    tree_->addTopLevelItem(item);
  }
  positions_.insert(key, index);
  return nodes_.emplace_back(key, item);
}

void TreeView::Clear() {
  tree_->clear();
  nodes_.clear();
  positions_.clear();
}

TreeNode& TreeView::Node(int position) {
  if (position < 1 || position > Count()) throw TreeError("Index out of bounds");
  return nodes_[position - 1];
}

void TreeView::SetMousePointer(int pointer) {
  pointer_ = pointer;
  ShowPointer(*tree_, pointer);
}

}  // namespace viewer::forms
