/*
 * Carries out moves of tree nodes by Ctrl-dragging them within or between the task tree view and
 * the page list view. The main window forwards viewport events to filtrar. filtrar removes Ctrl
 * from presses on the tree, records where a press happened, and starts a QDrag in moverRaton once
 * the pointer has moved far enough. During the drag it marks the target row through each view's
 * DelegadoResalte and scrolls near the edges. On a drop, the dragged key is read back from the
 * private MIME payload and the target is taken from the tree's mark. mover then asks the main
 * window to move the node, list its new folder and reselect it. A drag begins only after
 * permitirArrastre has set the flag and the node.
 */
#include "tree/ArrastreTareas.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>

#include "tree/PageListModel.h"
#include "tree/TaskTreeModel.h"
#include "window/Twips.h"

namespace tarvelo {

// Drops that lack this format are left to the views themselves.
const QString ArrastreTareas::kFormato = QStringLiteral("application/x-tarvelo-nodo");

namespace {

// Edges of a view where a drag scrolls it, in twips.
constexpr int kBordeArriba = 350;
// pasoDesplazamiento converts both bands to pixels, so they keep their size in twips on any
// screen; the bottom band is the wider one.
constexpr int kBordeAbajo = 550;

// Null when the view's delegate is no DelegadoResalte, and marking that view then does nothing.
// The constructor installs one only on the list, so a tree without one makes resalteArbol give
// kNoNode and every drop is ignored.
DelegadoResalte* delegado(QTreeView* vista) {
    return dynamic_cast<DelegadoResalte*>(vista->itemDelegate());
}

// The payload is the key, a newline and the process id: key "K12" in process 4321 gives
// "K12\n4321". nodoDelFormato needs exactly two parts, so a key holding a newline is refused.
QByteArray carga(const std::string& clave) {
    return QByteArray::fromStdString(clave) + '\n' +
           QByteArray::number(QCoreApplication::applicationPid());
}

// Zero leaves the view alone. A negative step scrolls one single step up and a positive one
// scrolls one step down, using the scroll bar's own step size.
void desplazar(QTreeView* vista, int paso) {
    if (paso)
        vista->verticalScrollBar()->triggerAction(paso < 0 ? QAbstractSlider::SliderSingleStepSub
                                                           : QAbstractSlider::SliderSingleStepAdd);
}

}  // namespace

void DelegadoResalte::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the row and parent are compared, so every column of the marked row is drawn selected
    // and active, even when the view has no focus.
    if (resalte.isValid() && index.row() == resalte.row() && index.parent() == resalte.parent())
        option->state |= QStyle::State_Selected | QStyle::State_Active;
}

ArrastreTareas::ArrastreTareas(Tareas& tareas, AccionesPpal& ppal, TaskTreeModel* modeloArbol,
                               PageListModel* modeloLista, QTreeView* trvTareas,
                               QTreeView* lsvTareas, QObject* parent)
    : QObject(parent),
      tareas_(tareas),
      ppal_(ppal),
      modeloArbol_(modeloArbol),
      modeloLista_(modeloLista),
      trv_(trvTareas),
      lsv_(lsvTareas) {
    // An existing DelegadoResalte is kept. A new one is parented to the list view, which owns it.
    if (!delegado(lsv_))
        lsv_->setItemDelegate(new DelegadoResalte(lsv_));
    // Both the view and its viewport accept drops, because the drag events that filtrar handles
    // arrive at the viewport.
    for (QTreeView* v : {trv_, lsv_}) {
        v->setAcceptDrops(true);
        v->viewport()->setAcceptDrops(true);
    }
}

void ArrastreTareas::permitirArrastre(NodeId nodo) {
    flgArrastrable_ = true;
    nodArrastrado_ = nodo;
}

void ArrastreTareas::impedirArrastre() {
    flgArrastrable_ = false;
}

NodeId ArrastreTareas::resalteArbol() const {
    const DelegadoResalte* d = delegado(trv_);
    return d ? modeloArbol_->nodeAt(d->resalte) : kNoNode;
}

int ArrastreTareas::resalteLista() const {
    const DelegadoResalte* d = delegado(lsv_);
    return d && d->resalte.isValid() ? d->resalte.row() : -1;
}

// The repaint is skipped when the mark is unchanged, since DragMove comes with each pointer
// motion. A change repaints the whole viewport, so the old row is cleared as well.
void ArrastreTareas::marcar(QTreeView* vista, const QModelIndex& index) {
    DelegadoResalte* d = delegado(vista);
    if (!d || d->resalte == index)
        return;
    d->resalte = index;
    vista->viewport()->update();
}

bool ArrastreTareas::filtrar(QObject* watched, QEvent* event) {
    QTreeView* vista = watched == trv_->viewport()   ? trv_
                       : watched == lsv_->viewport() ? lsv_
                                                     : nullptr;
    if (!vista)
        return false;
    const auto tipo = event->type();
    if (vista == trv_ && (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->modifiers() == Qt::ControlModifier) {
        // Ctrl is the drag's key, not a selection toggle: the tree gets the
        // button without it, so a pressed selected node stays selected.
        auto* m = static_cast<QMouseEvent*>(event);
        QMouseEvent sinCtrl(tipo, m->position(), m->scenePosition(), m->globalPosition(),
                            m->button(), m->buttons(), Qt::NoModifier, m->pointingDevice());
        // Returning true keeps the original Ctrl event from the tree; only this copy without
        // modifiers reaches it.
        QCoreApplication::sendEvent(watched, &sinCtrl);
        return true;
    }
    switch (tipo) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() != Qt::LeftButton)
                return false;
            // Recorded on every left press in either view, even one that allows no drag, because
            // moverRaton measures the drag distance from here.
            inicio_ = m->position().toPoint();
            const QModelIndex i = vista->indexAt(inicio_);
            // A press on an entry that may be dragged clears the view's drop highlight.
            if (i.isValid() && (vista == lsv_ || modeloArbol_->nodeAt(i) != tareas_.tree().root()))
                marcar(vista, {});
            return false;
        }
        case QEvent::MouseMove:
            return moverRaton(vista, static_cast<QMouseEvent*>(event));
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* e = static_cast<QDragMoveEvent*>(event);
            // A payload from another process, or a key that is no longer in the tree, is not
            // accepted here.
            if (nodoDelFormato(e) == kNoNode)
                return false;
            // DragEnter only accepts. Marking and scrolling begin with the first DragMove.
            if (event->type() == QEvent::DragMove) {
                const QPoint pos = e->position().toPoint();
                vista == trv_ ? sobreArbol(pos) : sobreLista(pos);
            }
            e->setDropAction(Qt::MoveAction);
            e->accept();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            // Only the format is checked here. soltar checks the process id and the key, and
            // ignores the drop when either fails.
            if (!e->mimeData()->hasFormat(kFormato))
                return false;
            soltar(e, vista == lsv_);
            return true;
        }
        default:
            return false;
    }
}

// A drag starts when the left button is down, the last press allowed one and
// Ctrl is the only modifier held.
bool ArrastreTareas::moverRaton(QTreeView* vista, QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || !flgArrastrable_ ||
        e->modifiers() != Qt::ControlModifier)
        return false;
    const NodeId nodo = nodArrastrado_;
    // The node may have been deleted since the press; no drag starts then.
    if (nodo == kNoNode || !tareas_.tree().contains(nodo))
        return false;
    // Below the start distance, measured as a Manhattan length, the move is used up so the view
    // does not act on it. A press at (10,10) and a move to (13,12) give 5, which is still no drag
    // when the distance is 10.
    if ((e->position().toPoint() - inicio_).manhattanLength() < QApplication::startDragDistance())
        return true;

    // The drag image: the dragged node as the tree draws it, or its row's
    // name in the list.
    QRect rect;
    if (vista == trv_) {
        rect = trv_->visualRect(modeloArbol_->indexOf(nodo));
    } else {
        const int fila = modeloLista_->rowOf(nodo);
        if (fila >= 0)
            rect = lsv_->visualRect(modeloLista_->index(fila, 0));
    }
    auto* datos = new QMimeData;
    datos->setData(kFormato, carga(tareas_.tree().node(nodo).key));
    auto* drag = new QDrag(vista);
    drag->setMimeData(datos);
    // Clipped to the viewport, so a node partly scrolled out shows only its visible part. A list
    // node with no row gives an empty rect, and the drag goes without a picture.
    rect &= vista->viewport()->rect();
    if (!rect.isEmpty()) {
        drag->setPixmap(vista->viewport()->grab(rect));
        drag->setHotSpot(e->position().toPoint() - rect.topLeft());
    }
    // exec runs until the drop or the cancel, so the marks cleared next are the ones left by the
    // drag's moves.
    drag->exec(Qt::MoveAction);
    // A drag that ended outside the views leaves no highlight behind.
    marcar(trv_, {});
    marcar(lsv_, {});
    return true;
}

NodeId ArrastreTareas::nodoDelFormato(const QDropEvent* e) const {
    const QList<QByteArray> partes = e->mimeData()->data(kFormato).split('\n');
    // The process id must match, so data dragged from another running copy of the program is
    // refused.
    if (partes.size() != 2 || partes[1] != QByteArray::number(QCoreApplication::applicationPid()))
        return kNoNode;
    return tareas_.tree().find(partes[0].toStdString());
}

int ArrastreTareas::pasoDesplazamiento(QTreeView* vista, const QPoint& enViewport) {
    // Measured in the rows' area: the list's column headings take no part.
    const int y = enViewport.y();
    // The bands are measured from the viewport's top and bottom. With a height of 400 and a bottom
    // band of b pixels, any y above 400 - b scrolls down.
    if (y < twips::aPixelesY(kBordeArriba))
        return -1;
    if (y > vista->viewport()->height() - twips::aPixelesY(kBordeAbajo))
        return 1;
    return 0;
}

void ArrastreTareas::sobreArbol(const QPoint& pos) {
    marcar(trv_, trv_->indexAt(pos));
    desplazar(trv_, pasoDesplazamiento(trv_, pos));
}

void ArrastreTareas::sobreLista(const QPoint& pos) {
    const QModelIndex fila = lsv_->indexAt(pos);
    // The list mark always uses column 0, and the same entry is mirrored onto the tree, because
    // soltar takes its target from the tree's mark.
    marcar(lsv_, fila.isValid() ? fila.siblingAtColumn(0) : QModelIndex());
    if (fila.isValid())
        marcar(trv_, modeloArbol_->indexOf(modeloLista_->nodeAt(fila.row())));
    const int paso = pasoDesplazamiento(lsv_, pos);
    // Both views scroll by the list's step, so the mirrored tree node stays near the view.
    desplazar(trv_, paso);
    desplazar(lsv_, paso);
}

void ArrastreTareas::soltar(QDropEvent* e, bool enLista) {
    const NodeId nodo = nodoDelFormato(e);
    // For a list drop the tree's mark is rebuilt from the list's mark, so resalteArbol is the one
    // target for both views. A tree drop uses the mark left by its last DragMove.
    if (enLista) {
        // Onto a row: the row's entry is the target. Onto empty area of the
        // list nothing moves.
        const int fila = resalteLista();
        marcar(trv_, fila >= 0 ? modeloArbol_->indexOf(modeloLista_->nodeAt(fila)) : QModelIndex());
    }
    const NodeId destino = resalteArbol();
    // Both marks are cleared before the move, so nothing stays highlighted, whether the drop is
    // refused or done.
    marcar(trv_, {});
    marcar(lsv_, {});
    if (destino == kNoNode || nodo == kNoNode) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::MoveAction);
    e->accept();
    mover(nodo, destino);
}

// The node goes with everything below it into the target folder, or into the
// target page's folder. The tree refuses a move into the node's own branch;
// such a drop changes nothing.
void ArrastreTareas::mover(NodeId nodo, NodeId destino) {
    const TaskTree& tree = tareas_.tree();
    const TaskNode& d = tree.node(destino);
    // A drop on a page moves the node into that page's folder; a drop on a folder moves it into
    // the folder itself. A page with no parent gives kNoNode, and nothing moves.
    const NodeId padre = d.isPage() ? d.parent : destino;
    if (padre == kNoNode || !ppal_.moverNodo(nodo, padre))
        return;
    // The root's children are ordered again, folders first, after a move into it.
    if (padre == tree.root())
        ppal_.ExpandTree(padre);
    // The list shows the destination folder before the row is selected in it. Revealing the folder
    // last leaves the view scrolled to it.
    ppal_.ListarDetalles(QString::fromStdString(tree.node(padre).key));
    ppal_.seleccionarNodo(nodo);
    ppal_.mostrarNodo(nodo);
    ppal_.mostrarNodo(padre);
    ppal_.seleccionarFilaDe(nodo);
}

}  // namespace tarvelo
