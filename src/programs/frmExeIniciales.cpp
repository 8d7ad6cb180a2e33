/*
 * Shows the run's start-up programs in one window and edits them. `mostrar` makes the single
 * window on first use and keeps it in a `QPointer`. `cargar` loads captions and the table into a
 * `QTreeWidget`. Each item keeps its row's key and window-state digit in user roles, and the path
 * in its tooltip. Toolbar actions, keys, double-click and the pop-up menu call `NuevoExe`,
 * `EliminarExe`, `AbrirExe` and `CerrarExe`. Those edit the table through `ExeIniciales`, and
 * closing the window unloads it. `llenando_` marks fills done by code, so the list's change
 * signals don't write back into the table.
 */
#include "programs/frmExeIniciales.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include "common/DataDir.h"
#include "lang/Textos.h"
#include "lang/TraducirForm.h"
#include "programs/EntradaEscritorio.h"
#include "window/DialogChrome.h"
#include "window/Presion.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

// Where the list keeps each row's key and window-state Tag.
constexpr int kRolClave = Qt::UserRole;
// The window-state digit kept on each item, as text.
constexpr int kRolTag = Qt::UserRole + 1;

// The window deletes itself on close, and the `QPointer` then reads as null, so the next `mostrar`
// builds a fresh window.
QPointer<frmExeIniciales>& ventanaAbierta() {
    static QPointer<frmExeIniciales> w;
    return w;
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// An absolute name must name an existing file; any other name is looked up in the icon theme. An
// empty name gives a null icon.
QIcon iconoDeTema(const QString& nombre) {
    if (nombre.isEmpty())
        return {};
    if (QFileInfo(nombre).isAbsolute())
        return QFileInfo::exists(nombre) ? QIcon(nombre) : QIcon();
    return QIcon::fromTheme(nombre);
}

}  // namespace

QIcon iconoPrograma(const QString& ruta) {
    QIcon icono;
    if (programs::esEntradaEscritorio(ruta.toStdString())) {
        if (auto e = programs::leerEntradaEscritorio(ruta.toStdString()))
            icono = iconoDeTema(q(e->icono));
    } else {
        icono = iconoDeTema(QFileInfo(ruta).fileName());
    }
    // Any lookup that found nothing falls back to the supplied `NoIcon.ico`.
    if (icono.isNull())
        icono = QIcon(q((suppliedDirectory() / "NoIcon.ico").string()));
    return icono;
}

frmExeIniciales::frmExeIniciales(ExeIniciales& exe, Ejecucion& run, Dialogos& dialogos, QMenu* menu,
                                 QWidget* parent)
    : QWidget(parent, Qt::Window),
      exe_(exe),
      run_(run),
      dialogos_(dialogos),
      mnuExeIniciales_(menu) {
    setObjectName(QStringLiteral("frmExeIniciales"));
    // Together with the `QPointer` in `ventanaAbierta`, this lets at most one window exist at a
    // time.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("0201"));
    resize(twips::aPixeles(QSize(6600, 4800)));
    crearControles();
}

frmExeIniciales::~frmExeIniciales() = default;

frmExeIniciales* frmExeIniciales::mostrar(ExeIniciales& exe, Ejecucion& run, Dialogos& dialogos,
                                          QMenu* menu, QWidget* parent) {
    QPointer<frmExeIniciales>& w = ventanaAbierta();
    if (!w) {
        w = new frmExeIniciales(exe, run, dialogos, menu, parent);
        // Only a newly made window is loaded; an open one keeps its list and is just brought
        // forward.
        w->cargar();
    }
    w->show();
    w->raise();
    w->activateWindow();
    w->activar();
    return w;
}

frmExeIniciales* frmExeIniciales::abierto() {
    return ventanaAbierta();
}

void frmExeIniciales::crearControles() {
    chrome_ = DialogChrome::crear(
        this, DialogChrome::Opciones{POS_EXE, true, true, {30, 30}, &run_.posVentanas});

    tlbExeIniciales_ = new QToolBar(this);
    tlbExeIniciales_->setObjectName(QStringLiteral("tlbExeIniciales"));
    tlbExeIniciales_->setIconSize(QSize(16, 16));
    tlbExeIniciales_->setGeometry(twips::aPixeles(120, 330, 2400, 360));
    const struct {
        const char* clave;
        const char* tip;
        QIcon icono;
    } botones[] = {
        {"Abrir", "0203", QIcon(QStringLiteral(":/tarvelo/img/barra-abrir.svg"))},
        {"Cerrar", "0204", style()->standardIcon(QStyle::SP_DialogCloseButton)},
        {"Nuevo", "0205", QIcon(QStringLiteral(":/tarvelo/img/barra-abm.svg"))},
        {"Eliminar", "0206", style()->standardIcon(QStyle::SP_TrashIcon)},
        {"Salir", "0207", QIcon(QStringLiteral(":/tarvelo/img/barra-salir.svg"))},
    };
    for (const auto& b : botones) {
        QAction* a = tlbExeIniciales_->addAction(b.icono, QString());
        a->setObjectName(QLatin1String(b.clave));
        a->setToolTip(QLatin1String(b.tip));
    }
    // Actions are found again by the object name given in the loop above.
    auto boton = [this](const char* clave) {
        return tlbExeIniciales_->findChild<QAction*>(QLatin1String(clave));
    };
    // Abrir, Cerrar and Eliminar act only on a list with items.
    auto conItems = [this](void (frmExeIniciales::*f)()) {
        // Wraps a member so that the action does nothing on an empty list.
        return [this, f] {
            if (lsvExeIniciales_->topLevelItemCount() > 0)
                (this->*f)();
        };
    };
    connect(boton("Abrir"), &QAction::triggered, this, conItems(&frmExeIniciales::AbrirExe));
    connect(boton("Cerrar"), &QAction::triggered, this, conItems(&frmExeIniciales::CerrarExe));
    connect(boton("Nuevo"), &QAction::triggered, this, &frmExeIniciales::NuevoExe);
    connect(boton("Eliminar"), &QAction::triggered, this, conItems(&frmExeIniciales::EliminarExe));
    connect(boton("Salir"), &QAction::triggered, this, &QWidget::close);

    cmbTamano_ = new QComboBox(this);
    cmbTamano_->setObjectName(QStringLiteral("cmbTamaño"));
    cmbTamano_->setToolTip(QStringLiteral("0268"));
    cmbTamano_->setGeometry(twips::aPixeles(3960, 360, 2520, 315));
    // The combo index is the digit itself: it is stored on the item and in the table, and
    // `fijarEstado` clamps it to 0 to 2.
    connect(cmbTamano_, &QComboBox::activated, this, [this](int indice) {
        QTreeWidgetItem* item = seleccionado();
        if (!item)
            return;
        const QString digito = QString::number(indice);
        item->setData(0, kRolTag, digito);
        exe_.tabla().fijarEstado(item->data(0, kRolClave).toString().toStdString(), indice);
    });

    lsvExeIniciales_ = new QTreeWidget(this);
    lsvExeIniciales_->setObjectName(QStringLiteral("lsvExeIniciales"));
    lsvExeIniciales_->setColumnCount(1);
    lsvExeIniciales_->setRootIsDecorated(false);
    lsvExeIniciales_->setUniformRowHeights(true);
    lsvExeIniciales_->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvExeIniciales_->setIconSize(QSize(16, 16));
    lsvExeIniciales_->setToolTip(QStringLiteral("0202"));
    lsvExeIniciales_->setGeometry(twips::aPixeles(120, 780, 6360, 3900));
    lsvExeIniciales_->header()->setStretchLastSection(true);
    lsvExeIniciales_->installEventFilter(this);
    lsvExeIniciales_->viewport()->installEventFilter(this);
    connect(lsvExeIniciales_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // Check states set while filling are not user edits; passing them to `marcar` would only
        // write back what the table already holds.
        if (llenando_)
            return;
        exe_.tabla().marcar(item->data(0, kRolClave).toString().toStdString(),
                            item->checkState(0) == Qt::Checked);
    });
    connect(lsvExeIniciales_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        mostrarEstado(item->data(0, kRolTag).toString());
    });
    // The arrow keys move the selection as a click does.
    connect(lsvExeIniciales_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                // Clearing the list during a fill moves the current item; this guard keeps that
                // from changing the combo.
                if (item && !llenando_)
                    mostrarEstado(item->data(0, kRolTag).toString());
            });
    connect(lsvExeIniciales_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { AbrirCerrarPorMenu(); });

    // A plain object holding the file dialog's filter text; `NuevoExe` reads it back through
    // `filtrosQt`.
    cdgExeIniciales_ = new QObject(this);
    cdgExeIniciales_->setObjectName(QStringLiteral("cdgExeIniciales"));
    cdgExeIniciales_->setProperty("filter", QStringLiteral("0200"));
}

void frmExeIniciales::cargar() {
    // Captions come first, then the table is loaded and copied into the list, and the chrome comes
    // last.
    TraducirForm(this, run_);
    exe_.cargar(this);
    CargarDesdeTabla();
    chrome_->cargar();
}

void frmExeIniciales::CargarDesdeTabla() {
    llenando_ = true;
    lsvExeIniciales_->clear();
    for (const programs::ProgramaExe& p : exe_.ListaExe())
        agregarItem(p);
    llenando_ = false;
}

QTreeWidgetItem* frmExeIniciales::agregarItem(const programs::ProgramaExe& p) {
    // Saves and restores the flag, so a call from `CargarDesdeTabla` leaves it set, and a call
    // from `NuevoExe` still suppresses the signals of `setCheckState`.
    const bool llenandoAntes = std::exchange(llenando_, true);
    auto* item = new QTreeWidgetItem(lsvExeIniciales_);
    const QString ruta = q(p.path);
    QString texto = ruta;
    // A desktop entry shows its name; the path stays in the tooltip.
    if (programs::esEntradaEscritorio(p.path))
        if (auto e = programs::leerEntradaEscritorio(p.path); e && !e->nombre.empty())
            texto = q(e->nombre);
    item->setText(0, texto);
    // The tooltip always holds the path: `EliminarExe` shows it, and `CerrarExe` finds its row by
    // it.
    item->setToolTip(0, ruta);
    item->setData(0, kRolClave, q(p.key));
    item->setData(0, kRolTag, q(p.windowState));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, p.ticked ? Qt::Checked : Qt::Unchecked);
    item->setIcon(0, iconoPrograma(ruta));
    llenando_ = llenandoAntes;
    return item;
}

QTreeWidgetItem* frmExeIniciales::seleccionado() const {
    QTreeWidgetItem* item = lsvExeIniciales_->currentItem();
    // The current item can be unselected; then the first selected item is used, or none at all.
    if (item && !item->isSelected()) {
        const auto sel = lsvExeIniciales_->selectedItems();
        item = sel.isEmpty() ? nullptr : sel.first();
    }
    return item;
}

QString frmExeIniciales::claveSeleccionada() const {
    QTreeWidgetItem* item = seleccionado();
    return item ? item->data(0, kRolClave).toString() : QString();
}

void frmExeIniciales::mostrarEstado(const QString& tag) {
    const int i = programs::digitoEstado(tag.toStdString());
    // An index beyond the combo's entries leaves the combo as it is.
    if (i < cmbTamano_->count())
        cmbTamano_->setCurrentIndex(i);
}

void frmExeIniciales::activar() {
    if (isMinimized())
        showNormal();
    if (!isVisible())
        return;
    lsvExeIniciales_->setFocus();
    const auto& filas = exe_.ListaExe();
    // On activation the combo shows the first row's state, not the selected row's; with no rows,
    // the empty state gives index 0.
    mostrarEstado(filas.empty() ? QString() : q(filas.front().windowState));
}

void frmExeIniciales::NuevoExe() {
    const QString ruta = dialogos_.elegirArchivo(
        this, QStringLiteral("cdgExeIniciales"),
        filtrosQt(cdgExeIniciales_->property("filter").toString()), QString());
    // An empty path means the dialog was cancelled.
    if (ruta.isEmpty())
        return;
    const auto fila = exe_.tabla().nuevo(ruta.toStdString());
    // `nuevo` gives nothing when the table already holds `kMaxProgramas` rows, and the user is
    // told through message 116.
    if (!fila) {
        const Textos t(run_);
        dialogos_.aviso(this, t.campoMensaje(116, 0), t.campoMensaje(116, 1));
        return;
    }
    QTreeWidgetItem* item = agregarItem(exe_.ListaExe()[*fila]);
    lsvExeIniciales_->setCurrentItem(item);
    item->setSelected(true);
    lsvExeIniciales_->scrollToItem(item);
}

void frmExeIniciales::EliminarExe() {
    QTreeWidgetItem* item = seleccionado();
    if (!item)
        return;
    const Textos t(run_);
    const QString ruta = item->toolTip(0);
    const auto r = dialogos_.mostrar(
        this, QMessageBox::Warning,
        t.campoMensaje(22, 0) + QLatin1Char('\n') + ruta + t.campoMensaje(22, 1),
        t.campoMensaje(22, 2), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (r != QMessageBox::Yes)
        return;
    exe_.tabla().eliminar(item->data(0, kRolClave).toString().toStdString());
    // Deleting the item also removes it from the tree.
    delete item;
}

void frmExeIniciales::AbrirExe() {
    const QString clave = claveSeleccionada();
    if (!clave.isEmpty())
        exe_.AbrirExe(clave, this);
}

void frmExeIniciales::CerrarExe() {
    QTreeWidgetItem* item = seleccionado();
    if (item)
        exe_.CerrarExe(item->toolTip(0), this);
}

void frmExeIniciales::AbrirCerrarPorMenu() {
    if (lsvExeIniciales_->topLevelItemCount() == 0)
        return;
    const programs::ProgramaExe* fila = exe_.tabla().porClave(claveSeleccionada().toStdString());
    if (!fila)
        return;
    // A row with a process id is closed; any other row is started.
    if (fila->processId)
        CerrarExe();
    else
        AbrirExe();
}

bool frmExeIniciales::eventFilter(QObject* watched, QEvent* event) {
    // Insert, Delete and Enter on the list are consumed here, so the tree never handles them
    // itself.
    if (watched == lsvExeIniciales_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
            case Qt::Key_Insert:
                NuevoExe();
                return true;
            case Qt::Key_Delete:
                EliminarExe();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                AbrirCerrarPorMenu();
                return true;
            default:
                break;
        }
    }
    if (watched == lsvExeIniciales_->viewport() && esPresion(event)) {
        auto* m = static_cast<QMouseEvent*>(event);
        // A right press is always consumed. On an item it first selects that item, so the menu's
        // entries act on it.
        if (m->button() == Qt::RightButton) {
            QTreeWidgetItem* item = lsvExeIniciales_->itemAt(m->position().toPoint());
            if (item && mnuExeIniciales_) {
                lsvExeIniciales_->setCurrentItem(item);
                item->setSelected(true);
                // The open-or-close entry is made the default, the same action a double-click
                // takes.
                mnuExeIniciales_->setDefaultAction(
                    mnuExeIniciales_->findChild<QAction*>(QStringLiteral("mnuAbrirCerrar")));
                mnuExeIniciales_->popup(m->globalPosition().toPoint());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmExeIniciales::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        activar();
    QWidget::changeEvent(event);
}

void frmExeIniciales::closeEvent(QCloseEvent* event) {
    // The table is unloaded while the window still exists. The first close only sets the loaded
    // flag; later closes write the file.
    exe_.descargar(this);
    RestaurarProcVentana(this);
    event->accept();
}

}  // namespace tarvelo
