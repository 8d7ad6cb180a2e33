#pragma once

#include <QAbstractItemModel>

#include "tree/TaskTree.h"

// The task tree as a Qt item model: one column (the name, the node's picture
// and its check box). It holds no copy of the tree: every index carries the
// node id, and the tree's change notices are relayed as the model's
// begin/end signals, so any view stays in step with the one tree.
namespace tarvelo {

class TaskTreeModel : public QAbstractItemModel, private TaskTreeObserver {
    Q_OBJECT
  public:
    // Extra data roles.
    enum Rol {
        ClaveRole = Qt::UserRole + 1,  // the node's key, as QString
        NodoRole,                      // the node id
        SelectedDecorationRole,        // the picture while the node is selected
    };

    explicit TaskTreeModel(TaskTree& tree, QObject* parent = nullptr);
    ~TaskTreeModel() override;

    TaskTree& tree() const { return tree_; }
    QModelIndex indexOf(NodeId id) const;
    NodeId nodeAt(const QModelIndex& index) const;  // kNoNode for an invalid index

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A check box change is not applied here: it is announced through
    // checkChangeRequested so that the window can cascade it.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  signals:
    void checkChangeRequested(tarvelo::NodeId id, bool checked);
    // A node's expanded attribute as it stands after a change, so that a view
    // can follow changes made by code.
    void expandedStateChanged(const QModelIndex& index, bool expanded);

  private:
    void nodeAboutToBeAdded(NodeId parent, int row) override;
    void nodeAdded(NodeId node) override;
    void nodeAboutToBeRemoved(NodeId node) override;
    void nodeRemoved(NodeId parent, int row) override;
    void nodeAboutToBeMoved(NodeId node, NodeId newParent, int newRow) override;
    void nodeMoved(NodeId node) override;
    void childrenAboutToBeReordered(NodeId parent) override;
    void childrenReordered(NodeId parent, const std::vector<NodeId>& oldOrder) override;
    void nodeChanged(NodeId node) override;
    void treeAboutToBeReset() override;
    void treeReset() override;

    TaskTree& tree_;
    bool moving_ = false;  // a begun row move that endMoveRows must close
};

}  // namespace tarvelo
