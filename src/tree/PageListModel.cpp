/*
 * Shows the children of one task-tree folder as a flat seven-column table, and reads every cell
 * from the tree when it is asked for. As a tree observer, it turns each tree change into the
 * matching Qt begin/end pair. The about-to callback opens an insert, remove, move or reset only
 * when the listed folder is affected, and records which one in pendiente_. The following callback
 * closes exactly that one. Because pendiente_ holds a single step, each about-to call must be
 * followed by its partner before the next change begins.
 */
#include "tree/PageListModel.h"

#include "tree/ImagenesArbol.h"
#include "tree/Tag.h"

namespace tarvelo {

PageListModel::PageListModel(TaskTree& tree, QObject* parent)
    : QAbstractTableModel(parent), tree_(tree) {
    // One empty header per column, so the header methods can index encabezados_ directly for
    // sections 0 to 6.
    for (int i = 0; i < kColumnas; ++i)
        encabezados_.append(QString());
    tree_.addObserver(this);
}

PageListModel::~PageListModel() {
    tree_.removeObserver(this);
}

void PageListModel::listar(NodeId folder) {
    beginResetModel();
    // An id the tree does not contain lists nothing, so folder_ never names a missing node; the
    // reset drops every row and persistent index views held.
    folder_ = (folder != kNoNode && tree_.contains(folder)) ? folder : kNoNode;
    endResetModel();
}

NodeId PageListModel::nodeAt(int row) const {
    if (folder_ == kNoNode || row < 0)
        return kNoNode;
    // Row numbers are positions in the folder's child vector, so they shift whenever the tree
    // inserts, removes or reorders children.
    const auto& children = tree_.node(folder_).children;
    return row < static_cast<int>(children.size()) ? children[row] : kNoNode;
}

int PageListModel::rowOf(NodeId id) const {
    if (folder_ == kNoNode || id == kNoNode || !tree_.contains(id))
        return -1;
    // Only direct children of the listed folder have a row; grandchildren and nodes of other
    // folders give -1.
    return tree_.node(id).parent == folder_ ? tree_.rowOf(id) : -1;
}

void PageListModel::setNombresEstado(const QStringList& nombres) {
    nombresEstado_ = nombres;
    // Only column 6 uses these names, so only that column is reported changed; with no rows there
    // is no valid range to report.
    if (rowCount() > 0)
        emit dataChanged(index(0, 6), index(rowCount() - 1, 6));
}

// Each index carries its node id, so a persistent index survives a reordering.
QModelIndex PageListModel::index(int row, int column, const QModelIndex& parent) const {
    NodeId id = nodeAt(row);
    // Rows past the child count, columns outside 0 to 6 and any valid parent give an invalid
    // index, which keeps the model flat.
    if (parent.isValid() || column < 0 || column >= kColumnas || id == kNoNode)
        return {};
    return createIndex(row, column, static_cast<quintptr>(id));
}

int PageListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || folder_ == kNoNode)
        return 0;
    return static_cast<int>(tree_.node(folder_).children.size());
}

int PageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnas;
}

QVariant PageListModel::data(const QModelIndex& index, int role) const {
    NodeId id = nodeAt(index.row());
    if (!index.isValid() || id == kNoNode)
        return {};
    const TaskNode& n = tree_.node(id);
    if (role == ClaveRole)
        return QString::fromStdString(n.key);
    if (role == NodoRole)
        return QVariant::fromValue(static_cast<quint32>(id));
    if (role == Qt::DecorationRole && index.column() == 0)
        return ImagenesArbol::imagen(n.isPage() ? IMG_PAGINA : IMG_CARPETA);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (index.column() == 0)
        return QString::fromStdString(n.text);
    // Columns 1 to 5 show fields 0 to 4 of the data string; for tag "u|d|k|n|v|1", column 2 shows
    // "d", and missing fields give empty cells.
    const std::vector<std::string> campos = tag::split(n.tag);
    if (index.column() < 6) {
        std::size_t i = static_cast<std::size_t>(index.column()) - 1;
        return i < campos.size() ? QString::fromStdString(campos[i]) : QString();
    }
    // The window state: a name for the digits 0 to 2 of pages only.
    if (!n.isPage() || campos.size() < 6)
        return QString();
    // The sixth field must be one digit from 0 to 2; a tag ending "|1" shows nombresEstado_[1],
    // and an unset name shows an empty cell.
    const std::string& d = campos[5];
    if (d.size() != 1 || d[0] < '0' || d[0] > '2')
        return QString();
    int e = d[0] - '0';
    return e < nombresEstado_.size() ? nombresEstado_[e] : QString();
}

QVariant PageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnas)
        return QAbstractTableModel::headerData(section, orientation, role);
    return encabezados_[section];
}

bool PageListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnas ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    encabezados_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags PageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void PageListModel::nodeAboutToBeAdded(NodeId parent, int row) {
    if (folder_ == kNoNode || parent != folder_)
        return;
    beginInsertRows({}, row, row);
    pendiente_ = Pendiente::Insertar;
}

void PageListModel::nodeAdded(NodeId) {
    // Closes only what the paired about-to call opened; additions to other folders left pendiente_
    // at Nada, so nothing is ended.
    if (pendiente_ == Pendiente::Insertar)
        endInsertRows();
    pendiente_ = Pendiente::Nada;
}

void PageListModel::nodeAboutToBeRemoved(NodeId node) {
    if (folder_ == kNoNode)
        return;
    if (tree_.isInSubtree(folder_, node)) {
        // The listed folder goes away with the removed branch.
        beginResetModel();
        pendiente_ = Pendiente::Vaciar;
    } else if (tree_.node(node).parent == folder_) {
        // The row is read before the removal, while the node is still among the folder's children.
        int row = tree_.rowOf(node);
        beginRemoveRows({}, row, row);
        pendiente_ = Pendiente::Quitar;
    }
}

void PageListModel::nodeRemoved(NodeId, int) {
    if (pendiente_ == Pendiente::Vaciar) {
        // folder_ is cleared only once the tree has dropped the folder, so rowCount is zero when
        // the reset ends.
        folder_ = kNoNode;
        endResetModel();
    } else if (pendiente_ == Pendiente::Quitar) {
        endRemoveRows();
    }
    pendiente_ = Pendiente::Nada;
}

void PageListModel::nodeAboutToBeMoved(NodeId node, NodeId newParent, int) {
    if (folder_ == kNoNode)
        return;
    NodeId oldParent = tree_.node(node).parent;
    int row = tree_.rowOf(node);
    // Old parent and row are read before the tree moves the node; an arrival is always announced
    // at the end of the folder's rows.
    int end = static_cast<int>(tree_.node(folder_).children.size());
    if (oldParent == folder_ && newParent == folder_) {
        // Qt refuses a move onto its own place, as when the last row moves to the end; nothing is
        // announced then, and nodeMoved ends nothing.
        if (beginMoveRows({}, row, row, {}, end))
            pendiente_ = Pendiente::Mover;
    } else if (oldParent == folder_) {
        // Leaving the folder reaches views as a removal and entering it as an insertion; moves
        // between two other folders are ignored.
        beginRemoveRows({}, row, row);
        pendiente_ = Pendiente::Quitar;
    } else if (newParent == folder_) {
        beginInsertRows({}, end, end);
        pendiente_ = Pendiente::Insertar;
    }
}

void PageListModel::nodeMoved(NodeId) {
    switch (pendiente_) {
        case Pendiente::Mover:
            endMoveRows();
            break;
        case Pendiente::Quitar:
            endRemoveRows();
            break;
        case Pendiente::Insertar:
            endInsertRows();
            break;
        default:
            break;
    }
    pendiente_ = Pendiente::Nada;
}

void PageListModel::childrenAboutToBeReordered(NodeId parent) {
    if (folder_ != kNoNode && parent == folder_)
        emit layoutAboutToBeChanged();
}

void PageListModel::childrenReordered(NodeId parent, const std::vector<NodeId>&) {
    if (folder_ == kNoNode || parent != folder_)
        return;
    // Each persistent index carries its node id, so its new row is found again by id: an index on
    // node 9 at row 0 goes to row 3 if node 9 is now the fourth child.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex& i : before) {
        int row = i.isValid() ? rowOf(static_cast<NodeId>(i.internalId())) : -1;
        after.append(row >= 0 ? index(row, i.column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void PageListModel::nodeChanged(NodeId node) {
    // rowOf gives -1 for nodes that are not listed, so edits elsewhere in the tree raise no
    // signal.
    int row = rowOf(node);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, kColumnas - 1));
}

void PageListModel::treeAboutToBeReset() {
    beginResetModel();
}

void PageListModel::treeReset() {
    // Every tree reset also clears the listed folder, so the list stays empty until listar is
    // called again.
    folder_ = kNoNode;
    endResetModel();
}

}  // namespace tarvelo
