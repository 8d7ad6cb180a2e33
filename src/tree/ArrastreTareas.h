#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>

#include "tree/AccionesPpal.h"
#include "tree/TaskTree.h"

class QDropEvent;
class QMouseEvent;
class QTreeView;

namespace tarvelo {

class PageListModel;
class TaskTreeModel;

// Draws a view's drop highlight: the marked row looks selected.
class DelegadoResalte : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QPersistentModelIndex resalte;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Moves of pages and folders by dragging them with Ctrl held from the task
// tree or the page list onto a node of the tree or a row of the list. The
// main window passes the events of the two views' viewports to filtrar.
class ArrastreTareas : public QObject {
    Q_OBJECT
  public:
    // The private format of a dragged entry: its key and this process's id,
    // so that nothing dropped from another program is taken for one.
    static const QString kFormato;

    ArrastreTareas(Tareas& tareas, AccionesPpal& ppal, TaskTreeModel* modeloArbol,
                   PageListModel* modeloLista, QTreeView* trvTareas, QTreeView* lsvTareas,
                   QObject* parent);

    // A left press on an entry of the tree or the list: that entry may be
    // dragged until the next press. A press on the root allows no drag.
    void permitirArrastre(NodeId nodo);
    void impedirArrastre();
    bool arrastrable() const { return flgArrastrable_; }
    NodeId nodoArrastrado() const { return nodArrastrado_; }

    // True when the event was used up here.
    bool filtrar(QObject* watched, QEvent* event);

    // The drop highlights: a tree node, and a row of the page list (-1: none).
    NodeId resalteArbol() const;
    int resalteLista() const;

  private:
    bool moverRaton(QTreeView* vista, QMouseEvent* e);
    void sobreArbol(const QPoint& pos);
    void sobreLista(const QPoint& pos);
    void soltar(QDropEvent* e, bool enLista);
    void mover(NodeId nodo, NodeId destino);
    void marcar(QTreeView* vista, const QModelIndex& index);
    // One line up or down when the pointer is near the top or bottom edge.
    static int pasoDesplazamiento(QTreeView* vista, const QPoint& enViewport);
    NodeId nodoDelFormato(const QDropEvent* e) const;

    Tareas& tareas_;
    AccionesPpal& ppal_;
    TaskTreeModel* modeloArbol_;
    PageListModel* modeloLista_;
    bool flgArrastrable_ = false;
    NodeId nodArrastrado_ = kNoNode;
    QTreeView* trv_;
    QTreeView* lsv_;
    QPoint inicio_;  // where the left button went down, in viewport pixels
};

}  // namespace tarvelo
