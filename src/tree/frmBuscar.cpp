/*
 * Runs the single search window: mostrar creates and loads it on first use, and a static QPointer
 * keeps it until the window is closed and deleted. A search fills ResultadosBusquedaModel with a
 * row for each match found in the task tree. The toolbar, the keys, a double click and a borrowed
 * pop-up menu act on the selected rows. Edit and delete look each row's key up in the tree again,
 * because the tree may have changed since the search. Opening pages pauses between pages, so that
 * loop checks that the window is still alive and not closed.
 */
#include "tree/frmBuscar.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

#include "lang/Textos.h"
#include "lang/TraducirForm.h"
#include "tree/Busqueda.h"
#include "tree/ResultadosBusquedaModel.h"
#include "tree/frmDetalles.h"
#include "window/DialogChrome.h"
#include "window/Presion.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

QPointer<frmBuscar>& ventanaAbierta() {
    // QPointer becomes null when the window is deleted on close (WA_DeleteOnClose), so the next
    // mostrar builds a new one.
    static QPointer<frmBuscar> w;
    return w;
}

}  // namespace

frmBuscar::frmBuscar(const ServiciosArbol& servicios, QMenu* menu)
    : QWidget(servicios.ppal.ventana(), Qt::Window), s_(servicios), mnuLsvBuscar_(menu) {
    setObjectName(QStringLiteral("frmBuscar"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("0350"));
    resize(twips::aPixeles(QSize(7200, 4800)));
    crearControles();
}

frmBuscar::~frmBuscar() = default;

frmBuscar* frmBuscar::mostrar(const ServiciosArbol& servicios, QMenu* menu) {
    QPointer<frmBuscar>& w = ventanaAbierta();
    if (!w) {
        w = new frmBuscar(servicios, menu);
        // cargar runs only for a new window; a window that is already open comes back with its
        // earlier results.
        w->cargar();
    }
    w->show();
    // show alone leaves a minimized window minimized.
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    w->txtBuscar_->setFocus();
    return w;
}

frmBuscar* frmBuscar::abierto() {
    return ventanaAbierta();
}

void frmBuscar::crearControles() {
    chrome_ = DialogChrome::crear(
        this, DialogChrome::Opciones{POS_BUSCAR, true, true, {30, 30}, &s_.run.posVentanas});

    auto* lbl = new QLabel(QStringLiteral("0357"), this);
    lbl->setObjectName(QStringLiteral("lblBuscar"));
    lbl->setGeometry(twips::aPixeles(120, 420, 1500, 210));

    txtBuscar_ = new QLineEdit(this);
    txtBuscar_->setObjectName(QStringLiteral("txtBuscar"));
    txtBuscar_->setGeometry(twips::aPixeles(1680, 360, 3300, 300));
    // The filter runs a search on Enter and selects all the text on focus.
    txtBuscar_->installEventFilter(this);
    lbl->setBuddy(txtBuscar_);

    tlbBuscar_ = new QToolBar(this);
    tlbBuscar_->setObjectName(QStringLiteral("tlbBuscar"));
    tlbBuscar_->setIconSize(QSize(16, 16));
    tlbBuscar_->setGeometry(twips::aPixeles(5100, 330, 2000, 360));
    const QIcon borrar = style()->standardIcon(QStyle::SP_TrashIcon);
    const struct {
        const char* clave;
        const char* tip;
        QIcon icono;
    } botones[] = {
        {"Buscar", "0352", QIcon(QStringLiteral(":/tarvelo/img/barra-buscar.svg"))},
        {"Shell", "0353", QIcon(QStringLiteral(":/tarvelo/img/barra-abrir.svg"))},
        {"Editar", "0354", QIcon(QStringLiteral(":/tarvelo/img/barra-abm.svg"))},
        {"Eliminar", "0355", borrar},
        {"Salir", "0356", QIcon(QStringLiteral(":/tarvelo/img/barra-salir.svg"))},
    };
    for (const auto& b : botones) {
        // Each action is named after its key so that the boton lambda can find it again by object
        // name.
        QAction* a = tlbBuscar_->addAction(b.icono, QString());
        a->setObjectName(QLatin1String(b.clave));
        a->setToolTip(QLatin1String(b.tip));
    }
    auto boton = [this](const char* clave) {
        return tlbBuscar_->findChild<QAction*>(QLatin1String(clave));
    };
    // Disabled until the box holds text; the textChanged connection below keeps it in step.
    boton("Buscar")->setEnabled(false);
    connect(boton("Buscar"), &QAction::triggered, this, &frmBuscar::EjecutarBusqueda);
    connect(boton("Shell"), &QAction::triggered, this, &frmBuscar::AbrirSeleccionadas);
    connect(boton("Editar"), &QAction::triggered, this, &frmBuscar::Editar2);
    connect(boton("Eliminar"), &QAction::triggered, this, &frmBuscar::Eliminar2);
    connect(boton("Salir"), &QAction::triggered, this, &QWidget::close);
    connect(txtBuscar_, &QLineEdit::textChanged, this,
            [boton](const QString& t) { boton("Buscar")->setEnabled(!t.isEmpty()); });

    modelo_ = new ResultadosBusquedaModel(this);
    lsvBuscar_ = new QTreeView(this);
    lsvBuscar_->setObjectName(QStringLiteral("lsvBuscar"));
    lsvBuscar_->setModel(modelo_);
    // A flat list: no root decoration and no expanding.
    lsvBuscar_->setRootIsDecorated(false);
    lsvBuscar_->setItemsExpandable(false);
    lsvBuscar_->setUniformRowHeights(true);
    lsvBuscar_->setAllColumnsShowFocus(true);
    lsvBuscar_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lsvBuscar_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvBuscar_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvBuscar_->setIconSize(QSize(16, 16));
    lsvBuscar_->setToolTip(QStringLiteral("0351"));
    lsvBuscar_->setGeometry(twips::aPixeles(120, 780, 6960, 3900));
    lsvBuscar_->header()->setStretchLastSection(false);
    lsvBuscar_->installEventFilter(this);
    // Mouse presses reach the viewport, not the view itself, so the right-click filter must watch
    // the viewport.
    lsvBuscar_->viewport()->installEventFilter(this);
    connect(lsvBuscar_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { LanzarEditPorMenu(); });
}

void frmBuscar::cargar() {
    TraducirForm(this, s_.run);
    estados_.clear();
    // Takes at most the first three names. They label each row's state and, when pages are opened,
    // map a state back to its number.
    for (const QString& e : Textos(s_.run).LeerMensaje(102).mid(0, 3))
        estados_.push_back(e.toStdString());
    chrome_->cargar();
    for (int c = 0; c < ResultadosBusquedaModel::kColumnas; ++c)
        lsvBuscar_->setColumnWidth(c, twips::aPixelesX(c == 0 ? 1800 : 1300));
}

void frmBuscar::EjecutarBusqueda() {
    // The box is disabled while the search runs, and the old rows are cleared first.
    txtBuscar_->setEnabled(false);
    modelo_->setFilas({});
    const TaskTree& tree = s_.tareas.tree();
    std::vector<FilaDetalle> filas;
    for (NodeId id : buscarNodos(tree, txtBuscar_->text().toStdString()))
        filas.push_back(filaDetalle(tree, id, estados_));
    const bool vacio = filas.empty();
    modelo_->setFilas(std::move(filas));
    txtBuscar_->setEnabled(true);
    // An empty result is reported with an information dialog; the list stays empty.
    if (vacio)
        s_.dialogos.informacion(this, Textos(s_.run).campoMensaje(40, 0),
                                Textos(s_.run).campoMensaje(40, 1));
}

std::vector<int> frmBuscar::filasSeleccionadas() const {
    std::vector<int> r;
    for (const QModelIndex& i : lsvBuscar_->selectionModel()->selectedRows())
        r.push_back(i.row());
    // Sorted so that rows are handled top to bottom, whatever order they were selected in.
    std::sort(r.begin(), r.end());
    return r;
}

int frmBuscar::filaDeClave(const QString& clave) const {
    for (int i = 0; i < modelo_->rowCount(); ++i)
        if (modelo_->clave(i) == clave)
            return i;
    // -1 when the key is not among the rows, for example after its row has been removed.
    return -1;
}

void frmBuscar::AbrirSeleccionadas() {
    struct Apertura {
        QString clave, direccion;
        std::string estado;
    };
    // Taken before the first launch: the rows as they were when the search ran.
    std::vector<Apertura> aperturas;
    for (int row : filasSeleccionadas()) {
        const FilaDetalle& f = modelo_->fila(row);
        // Only keys starting with 'P' are opened; columns[1] is the address and columns[6] the
        // state name.
        if (!f.key.empty() && f.key.front() == 'P')
            aperturas.push_back({QString::fromStdString(f.key),
                                 QString::fromStdString(f.columns[1]), f.columns[6]});
    }
    int digito = 0;
    // The window may be closed during a pause, by the user or with the main
    // window: the pages left are not opened then.
    const QPointer<frmBuscar> viva(this);
    for (const Apertura& a : aperturas) {
        if (!viva || cerrada_)
            return;
        s_.ppal.SetHora_Tag(a.clave);
        // A state not found among estados_ keeps the previous digit. Example: with names [a, b,
        // c], a row in state c gives 2, and a following row with an unknown state also gives 2.
        const auto e = std::find(estados_.begin(), estados_.end(), a.estado);
        if (e != estados_.end())
            digito = static_cast<int>(e - estados_.begin());
        s_.ppal.abrirDireccion(a.direccion, digito);
        s_.ppal.pausaEntrePaginas();
    }
}

void frmBuscar::LanzarEditPorMenu() {
    const QModelIndex actual = lsvBuscar_->currentIndex();
    const std::vector<int> sel = filasSeleccionadas();
    // Uses the current row when it is selected, otherwise the first selected row, otherwise
    // nothing.
    int row = actual.isValid() && lsvBuscar_->selectionModel()->isRowSelected(actual.row())
                  ? actual.row()
                  : (sel.empty() ? -1 : sel.front());
    if (row < 0)
        return;
    // Keys starting with 'C' are edited; any other row is opened instead.
    if (modelo_->clave(row).startsWith(QLatin1Char('C')))
        Editar2();
    else
        AbrirSeleccionadas();
}

void frmBuscar::Editar2() {
    const std::vector<int> sel = filasSeleccionadas();
    if (modelo_->rowCount() == 0 || sel.empty())
        return;
    // Only one entry can be edited at a time; with more selected, a warning is shown and nothing
    // else happens.
    if (sel.size() > 1) {
        const Textos t(s_.run);
        s_.dialogos.aviso(this, t.campoMensaje(41, 0), t.campoMensaje(41, 1));
        return;
    }
    // The entry may have gone since the search ran.
    const NodeId id = s_.tareas.tree().find(modelo_->clave(sel.front()).toStdString());
    if (id == kNoNode)
        return;
    s_.ppal.seleccionarNodo(id);
    // Hidden while the main window edits, then closed, which deletes the window.
    hide();
    s_.ppal.Editar();
    close();
}

void frmBuscar::Eliminar2() {
    if (modelo_->rowCount() == 0)
        return;
    const Textos t(s_.run);
    if (s_.dialogos.pregunta(this, t.campoMensaje(105, 0), t.campoMensaje(105, 1)) !=
        QMessageBox::Yes)
        return;
    // Keys are collected first because each removed row shifts the row numbers of the ones below
    // it.
    QStringList claves;
    for (int row : filasSeleccionadas())
        claves << modelo_->clave(row);
    for (const QString& clave : claves) {
        const NodeId id = s_.tareas.tree().find(clave.toStdString());
        // Below a folder deleted earlier in this run: stop here.
        if (id == kNoNode)
            return;
        s_.ppal.seleccionarNodo(id);
        s_.ppal.CliquearNodo(clave);
        if (s_.ppal.Eliminar(false)) {
            // The row is found again by its key, since earlier removals may have moved it.
            const int row = filaDeClave(clave);
            if (row >= 0)
                modelo_->removeRow(row);
        }
    }
}

void frmBuscar::seleccionarTodo() {
    lsvBuscar_->selectAll();
}

// Delete removes, Ctrl+Insert edits and Ctrl+A selects all; any other key goes on to the view.
bool frmBuscar::teclaLista(QKeyEvent* e) {
    if (e->key() == Qt::Key_Delete) {
        Eliminar2();
        return true;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_Insert) {
            Editar2();
            return true;
        }
        if (e->key() == Qt::Key_A) {
            seleccionarTodo();
            return true;
        }
    }
    return false;
}

bool frmBuscar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtBuscar_) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                EjecutarBusqueda();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // After the click that brought the focus has placed the cursor.
            QTimer::singleShot(0, txtBuscar_, [t = txtBuscar_] { t->selectAll(); });
        }
        return false;
    }
    if (watched == lsvBuscar_ && event->type() == QEvent::KeyPress)
        return teclaLista(static_cast<QKeyEvent*>(event));
    if (watched == lsvBuscar_->viewport() && esPresion(event)) {
        auto* m = static_cast<QMouseEvent*>(event);
        // Only the right button is taken; other presses reach the view as usual.
        if (m->button() != Qt::RightButton)
            return false;
        const QModelIndex i = lsvBuscar_->indexAt(m->position().toPoint());
        if (!i.isValid())
            return true;
        lsvBuscar_->setCurrentIndex(i);
        // Only the clicked row stays selected, so the menu entries act on that row alone.
        lsvBuscar_->selectionModel()->select(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The menu is held through QPointer and may be gone.
        if (mnuLsvBuscar_) {
            mnuLsvBuscar_->setDefaultAction(
                mnuLsvBuscar_->findChild<QAction*>(QStringLiteral("mnuLanzarEdit")));
            mnuLsvBuscar_->popup(m->globalPosition().toPoint());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmBuscar::closeEvent(QCloseEvent* event) {
    // Lets a running AbrirSeleccionadas stop before it opens the next page.
    cerrada_ = true;
    QWidget::closeEvent(event);
}

void frmBuscar::changeEvent(QEvent* event) {
    // Whenever the window becomes active, it is restored if minimized and the search box gets the
    // focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (isMinimized())
            showNormal();
        txtBuscar_->setFocus();
    }
    QWidget::changeEvent(event);
}

}  // namespace tarvelo
