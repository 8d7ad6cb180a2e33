/*
 * Presents a TaskTree as a Qt item model without copying it. Each index's internal id is the node
 * id, so index, parent, rowCount and data read the live tree on every call, and the root is the
 * only top-level row. The constructor registers the model as the tree's observer and the
 * destructor removes it. Each pair of tree notices, one before a change and one after it, is
 * relayed as the matching begin and end call, so views stay in step with the tree.
 */
#include "tree/TaskTreeModel.h"

#include "tree/ImagenesArbol.h"

namespace tarvelo {

TaskTreeModel::TaskTreeModel(TaskTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
    // tree_ is a reference, so the tree must outlive the model; the destructor unregisters through
    // it.
    tree_.addObserver(this);
}

TaskTreeModel::~TaskTreeModel() {
    tree_.removeObserver(this);
}

QModelIndex TaskTreeModel::indexOf(NodeId id) const {
    if (id == kNoNode || !tree_.contains(id))
        return {};
    // The column is always 0, since the model has a single column.
    return createIndex(tree_.rowOf(id), 0, static_cast<quintptr>(id));
}

NodeId TaskTreeModel::nodeAt(const QModelIndex& index) const {
    // An index made by another model carries an id that means nothing in this tree, so it counts
    // as no node.
    if (!index.isValid() || index.model() != this)
        return kNoNode;
    return static_cast<NodeId>(index.internalId());
}

// Example: a parent whose children are [7, 9] gives, for row 1, an index carrying id 9; row 2
// gives an invalid index. At the top level only row 0 exists, and only while the tree is not
// empty.
QModelIndex TaskTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0)
        return {};
    if (!parent.isValid()) {
        if (row != 0 || tree_.empty())
            return {};
        return createIndex(0, 0, static_cast<quintptr>(tree_.root()));
    }
    const auto& children = tree_.node(nodeAt(parent)).children;
    if (row >= static_cast<int>(children.size()))
        return {};
    return createIndex(row, 0, static_cast<quintptr>(children[row]));
}

QModelIndex TaskTreeModel::parent(const QModelIndex& child) const {
    NodeId id = nodeAt(child);
    if (id == kNoNode)
        return {};
    // A node whose parent is kNoNode gets the invalid index from indexOf, which makes it a
    // top-level row.
    return indexOf(tree_.node(id).parent);
}

int TaskTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return tree_.empty() ? 0 : 1;
    // Only column 0 has children, as Qt expects of tree models.
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(tree_.node(nodeAt(parent)).children.size());
}

int TaskTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool TaskTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant TaskTreeModel::data(const QModelIndex& index, int role) const {
    NodeId id = nodeAt(index);
    if (id == kNoNode)
        return {};
    const TaskNode& n = tree_.node(id);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(n.text);
        case Qt::DecorationRole: {
            int img = n.image;
            // The expanded picture is used only for a node that is expanded, has one set and has
            // children; a collapsed folder or an empty expanded one shows n.image.
            if (n.expanded && n.expandedImage && !n.children.empty())
                img = *n.expandedImage;
            return ImagenesArbol::imagen(img);
        }
        case SelectedDecorationRole:
            // Falls back to the ordinary picture when no selected picture is set.
            return ImagenesArbol::imagen(n.selectedImage ? *n.selectedImage : n.image);
        case Qt::CheckStateRole:
            return n.checked ? Qt::Checked : Qt::Unchecked;
        case ClaveRole:
            return QString::fromStdString(n.key);
        case NodoRole:
            return QVariant::fromValue(static_cast<quint32>(id));
        default:
            return {};
    }
}

Qt::ItemFlags TaskTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool TaskTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    NodeId id = nodeAt(index);
    // Only the check state is accepted, and the tree is not changed here; the view updates only
    // when the tree later reports nodeChanged.
    if (id == kNoNode || role != Qt::CheckStateRole)
        return false;
    emit checkChangeRequested(id, value.toInt() == Qt::Checked);
    return true;
}

void TaskTreeModel::nodeAboutToBeAdded(NodeId parent, int row) {
    // Called before the insert, so the parent index and row describe the place the new child will
    // take.
    beginInsertRows(indexOf(parent), row, row);
}

void TaskTreeModel::nodeAdded(NodeId) {
    endInsertRows();
}

void TaskTreeModel::nodeAboutToBeRemoved(NodeId node) {
    // Row and parent are read here, while the node is still in the tree, because nodeRemoved gets
    // no usable node.
    int row = tree_.rowOf(node);
    beginRemoveRows(indexOf(tree_.node(node).parent), row, row);
}

void TaskTreeModel::nodeRemoved(NodeId, int) {
    endRemoveRows();
}

void TaskTreeModel::nodeAboutToBeMoved(NodeId node, NodeId newParent, int) {
    // The node becomes the last child of newParent. Qt counts the destination
    // among the children as they stand before the move.
    NodeId oldParent = tree_.node(node).parent;
    int row = tree_.rowOf(node);
    int destination = static_cast<int>(tree_.node(newParent).children.size());
    // beginMoveRows returns false for moves Qt rejects. Example: a node at row 2 of a parent with
    // 3 children, moved to that same parent, gives destination 3 = row + 1, a no-op that Qt
    // refuses. moving_ records whether endMoveRows is owed.
    moving_ = beginMoveRows(indexOf(oldParent), row, row, indexOf(newParent), destination);
}

void TaskTreeModel::nodeMoved(NodeId) {
    if (moving_)
        endMoveRows();
    // Cleared so that a later nodeMoved without a begun move calls nothing.
    moving_ = false;
}

void TaskTreeModel::childrenAboutToBeReordered(NodeId parent) {
    emit layoutAboutToBeChanged({indexOf(parent)}, QAbstractItemModel::VerticalSortHint);
}

void TaskTreeModel::childrenReordered(NodeId parent, const std::vector<NodeId>&) {
    // Indexes carry node ids, so each persistent index only needs its new row.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) {
        NodeId id = nodeAt(i);
        after.append(id != kNoNode && tree_.contains(id)
                         ? createIndex(tree_.rowOf(id), i.column(), i.internalId())
                         : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({indexOf(parent)}, QAbstractItemModel::VerticalSortHint);
}

void TaskTreeModel::nodeChanged(NodeId node) {
    // Also covers a node that is gone: an invalid index means nothing is emitted.
    QModelIndex i = indexOf(node);
    if (!i.isValid())
        return;
    emit dataChanged(i, i);
    // Sent on every change, not only when expansion changes, so a view can follow expansion set by
    // code.
    emit expandedStateChanged(i, tree_.node(node).expanded);
}

void TaskTreeModel::treeAboutToBeReset() {
    beginResetModel();
}

void TaskTreeModel::treeReset() {
    endResetModel();
}

}  // namespace tarvelo
