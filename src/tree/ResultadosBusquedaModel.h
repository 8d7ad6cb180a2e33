#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

#include "tree/Busqueda.h"

// The result list of the search window as a Qt model: a snapshot of the rows
// found when the search ran, with the page list's seven columns. The rows do
// not follow later changes of the tree; only deletions remove them.
namespace tarvelo {

class ResultadosBusquedaModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Rol { ClaveRole = Qt::UserRole + 1 };
    static constexpr int kColumnas = 7;

    explicit ResultadosBusquedaModel(QObject* parent = nullptr);

    void setFilas(std::vector<FilaDetalle> filas);
    const FilaDetalle& fila(int row) const { return filas_.at(static_cast<std::size_t>(row)); }
    QString clave(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<FilaDetalle> filas_;
    QStringList encabezados_;
};

}  // namespace tarvelo
