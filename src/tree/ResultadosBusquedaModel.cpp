/*
 * Holds the FilaDetalle rows handed to setFilas and shows them as a flat seven-column table. Cell
 * text comes from each row's stored columns. Column 0 gets a folder or page picture, and ClaveRole
 * gives the entry's key. Rows change only when setFilas resets the model or removeRows drops some.
 */
#include "tree/ResultadosBusquedaModel.h"

#include "tree/ImagenesArbol.h"

namespace tarvelo {

ResultadosBusquedaModel::ResultadosBusquedaModel(QObject* parent) : QAbstractTableModel(parent) {
    for (int i = 0; i < kColumnas; ++i)
        encabezados_ << QString();
}

void ResultadosBusquedaModel::setFilas(std::vector<FilaDetalle> filas) {
    beginResetModel();
    // The vector is moved in, and the reset drops every index views held into the old rows.
    filas_ = std::move(filas);
    endResetModel();
}

QString ResultadosBusquedaModel::clave(int row) const {
    // An out-of-range row gives an empty key instead of reaching fila, whose at() would throw.
    if (row < 0 || row >= rowCount())
        return {};
    return QString::fromStdString(fila(row).key);
}

int ResultadosBusquedaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(filas_.size());
}

int ResultadosBusquedaModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnas;
}

QVariant ResultadosBusquedaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnas)
        return {};
    const FilaDetalle& f = fila(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(f.columns[static_cast<std::size_t>(index.column())]);
        case Qt::DecorationRole:
            if (index.column() == 0)
                return ImagenesArbol::imagen(f.folder ? IMG_CARPETA : IMG_PAGINA);
            return {};
        case ClaveRole:
            return QString::fromStdString(f.key);
        default:
            return {};
    }
}

QVariant ResultadosBusquedaModel::headerData(int section, Qt::Orientation orientation,
                                             int role) const {
    // Other roles and vertical headers give an empty value here, not the base class's default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumnas)
        return {};
    return encabezados_.at(section);
}

bool ResultadosBusquedaModel::setHeaderData(int section, Qt::Orientation orientation,
                                            const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) ||
        section < 0 || section >= kColumnas)
        return false;
    encabezados_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool ResultadosBusquedaModel::removeRows(int row, int count, const QModelIndex& parent) {
    // Empty, negative or overrunning ranges are refused: with 5 rows, removing 2 from row 3 works
    // and from row 4 does not.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    filas_.erase(filas_.begin() + row, filas_.begin() + row + count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags ResultadosBusquedaModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemNeverHasChildren tells views that no row can be expanded.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace tarvelo
