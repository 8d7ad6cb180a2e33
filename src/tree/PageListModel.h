#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "tree/TaskTree.h"

// The page list lsvTareas as a Qt model: the children of one folder of the
// task tree, one row each, with the seven columns name, address, description,
// keywords, notes, last visit and window state. Rows are read from the tree
// when shown; the model keeps only which folder it lists.
namespace tarvelo {

class PageListModel : public QAbstractTableModel, private TaskTreeObserver {
    Q_OBJECT
  public:
    enum Rol { ClaveRole = Qt::UserRole + 1, NodoRole };
    static constexpr int kColumnas = 7;

    explicit PageListModel(TaskTree& tree, QObject* parent = nullptr);
    ~PageListModel() override;

    // ListarDetalles: list the children of a folder; kNoNode empties the list.
    void listar(NodeId folder);
    NodeId carpeta() const { return folder_; }
    NodeId nodeAt(int row) const;
    int rowOf(NodeId id) const;  // -1 when the node is not listed
    // The names of the window states "0", "1", "2" shown in the last column.
    void setNombresEstado(const QStringList& nombres);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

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

    enum class Pendiente { Nada, Insertar, Quitar, Mover, Vaciar };

    TaskTree& tree_;
    NodeId folder_ = kNoNode;
    Pendiente pendiente_ = Pendiente::Nada;
    QStringList encabezados_;
    QStringList nombresEstado_;
};

}  // namespace tarvelo
