#include "viewer/shell/forms/tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "viewer/shell/forms/mouse_pointer.h"

namespace viewer::forms {

namespace {

// The tree's widget, which reports the items that keys select (arrows, Home, End, Space...) as
// clicks report the items they hit.
class KeyedTree : public QTreeWidget {
 public:
  explicit KeyedTree(std::function<void(QTreeWidgetItem*)> selected_by_key)
      : selected_by_key_(std::move(selected_by_key)) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    QTreeWidgetItem* before = Selected();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = Selected();
    if (after && after != before) selected_by_key_(after);
  }

 private:
  QTreeWidgetItem* Selected() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
  }

  std::function<void(QTreeWidgetItem*)> selected_by_key_;
};

}  // namespace

QString TreeNode::Text() const {
  return item_->text(0);
}

bool TreeNode::Expanded() const {
  return item_->isExpanded();
}

void TreeNode::SetExpanded(bool expanded) {
  item_->setExpanded(expanded);
}

// A node is chosen by a click on it or by a key that selects it; each item carries its node's
// index in nodes_, so the node is found without a search. Titles are never cut: the column is
// as wide as the longest, with a scroll bar when the tree is narrower, and each title is also
// the tip of its node.
TreeView::TreeView(QWidget* parent)
    : Control(parent, Kind::Windowed),
      tree_(new KeyedTree([this](QTreeWidgetItem* item) { Choose(item); })) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  tree_->header()->setStretchLastSection(false);
  tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(tree_, &QTreeWidget::itemClicked, this, &TreeView::Choose);
}

void TreeView::Choose(QTreeWidgetItem* item) {
  emit NodeClick(nodes_[item->data(0, Qt::UserRole).toLongLong()]);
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
  item->setToolTip(0, text);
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
