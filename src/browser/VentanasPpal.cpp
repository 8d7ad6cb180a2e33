/*
 * Puts the browser-window tracker on screen and wires the user's commands to it. The tracker
 * (SeguimientoVentanas) owns the rows and calls back through the observer methods, which refill
 * the QTreeWidget in llenar. Selection and current-row changes made by the user flow back into the
 * tracker through seleccionCambiada and the currentChanged handler. The llenando_ flag keeps a
 * refill from echoing back into the tracker. Toolbar buttons, keys, the pop-up menu and
 * double-clicks all go through ComandosVentanas, and the keyboard timer drives show-all, pointer
 * watching and periodic rebuilds. When the run has no window system, a windowless WindowSystem is
 * owned and used, so every listing is empty.
 */
#include "browser/VentanasPpal.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolBar>
#include <QTreeWidget>

#include <utility>

#include "browser/Disponibilidad.h"
#include "lang/Textos.h"
#include "tree/ImagenesArbol.h"
#include "window/Presion.h"

namespace tarvelo {

namespace {

// A window system with no windows at all, for a main window that runs
// without one (no X connection): every listing is empty.
class SinVentanas : public platform::WindowSystem {
  public:
    // Every query answers empty, false or 0 and every request does nothing, so the tracker finds
    // no browser windows and the commands have nothing to act on.
    std::vector<platform::WindowInfo> topLevelWindows() override { return {}; }
    std::optional<platform::WindowInfo> window(platform::WindowId) override { return {}; }
    bool isVisible(platform::WindowId) override { return false; }
    bool isMinimised(platform::WindowId) override { return false; }
    void sendSystemCommand(platform::WindowId, platform::SystemCommand) override {}
    void setHidden(platform::WindowId, bool) override {}
    void close(platform::WindowId) override {}
    void bringToTop(platform::WindowId) override {}
    void setTopmost(platform::WindowId, bool) override {}
    void showOwnedPopups(platform::WindowId, bool) override {}
    platform::WindowId findWindow(std::string_view, std::optional<std::string_view>) override {
        return 0;
    }
    std::vector<platform::WindowInfo> windowsOfProcess(std::uint32_t) override { return {}; }
    bool keysDown(std::span<const platform::Key>) override { return false; }
    void grabRevealKey(bool) override {}
    bool takeRevealKeyPress() override { return false; }
};

// The six buttons of tlbWndSel: each passes its own key and says, in its
// tooltip, that it acts on the selected rows.
struct BotonVentanas {
    const char* clave;
    const char* tip;
    const char* icono;
};
// The entries are added to the toolbar in this order. clave is both the action's object name and
// the key passed to ComandoVentanas and comandoDeClave, and tip is set as the tooltip as it
// stands.
constexpr BotonVentanas kBotones[] = {
    {"Minimizar", "0053", "mini-5.svg"},        {"Maximizar", "0054", "mini-6.svg"},
    {"Restaurar", "0055", "mini-7.svg"},        {"Ocultar", "0056", "mini-8.svg"},
    {"Mostrar", "0057", "ventana-visible.svg"}, {"Cerrar", "0058", "mini-9.svg"},
};

}  // namespace

// Members start in declaration order. sinVentanas_ is made only when run.windowSystem is null, and
// windows_ binds to whichever of the two exists, so sinVentanas_ must be declared before windows_.
// seguimiento_ gets this object as its hooks, and the timer's three callbacks call MostrarTodo,
// VigilarPuntero and ActualizarResultados.
VentanasPpal::VentanasPpal(Ppal ppal, const Ejecucion& run, Dialogos& dialogos, QTreeWidget* lista,
                           QToolBar* barra)
    : QObject(&ppal.ventana),
      ppal_(std::move(ppal)),
      run_(run),
      dialogos_(dialogos),
      lista_(lista),
      sinVentanas_(run.windowSystem ? nullptr : std::make_unique<SinVentanas>()),
      windows_(run.windowSystem ? *run.windowSystem : *sinVentanas_),
      seguimiento_(windows_, *this),
      comandos_(seguimiento_),
      temporizador_(windows_, {[this] { MostrarTodo(); }, [this] { ppal_.VigilarPuntero(); },
                               [this] { ActualizarResultados(); }}) {
    // From here on the tracker calls filasAntesDeReemplazar, filasReemplazadas and mostrarFila on
    // this object; the destructor clears it again.
    seguimiento_.setObserver(this);

    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->setUniformRowHeights(true);
    lista_->setHeaderHidden(true);
    lista_->setIconSize(QSize(16, 16));
    lista_->setContextMenuPolicy(Qt::NoContextMenu);
    // Key presses arrive at the list itself and mouse presses at its viewport, so both are
    // filtered, and eventFilter tells them apart by the watched object.
    lista_->installEventFilter(this);
    lista_->viewport()->installEventFilter(this);
    connect(lista_, &QTreeWidget::itemSelectionChanged, this, &VentanasPpal::seleccionCambiada);
    connect(lista_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& actual) {
                // A current-row change made by llenar is not the user's, so it is not written
                // back. An invalid index is passed on as -1, no focused row.
                if (!llenando_)
                    seguimiento_.setFilaFoco(actual.isValid() ? actual.row() : -1);
            });
    connect(lista_, &QTreeWidget::itemDoubleClicked, this, [this] { comandos_.TraerAlFrente(); });

    barra->setIconSize(QSize(16, 16));
    barra->setMovable(false);
    for (const BotonVentanas& b : kBotones) {
        QAction* a = barra->addAction(
            QIcon(QStringLiteral(":/tarvelo/img/") + QLatin1String(b.icono)), QString());
        a->setObjectName(QLatin1String(b.clave));
        a->setToolTip(QLatin1String(b.tip));
        // The key is copied into a std::string so that each lambda holds its own copy, and
        // botones_ keeps the key with its action for aplicarDisponibilidad.
        const std::string clave = b.clave;
        botones_.emplace_back(clave, a);
        connect(a, &QAction::triggered, this, [this, clave] { comandos_.ComandoVentanas(clave); });
    }
    // Its handle is hidden: the second column holds the window's id.
    lista_->setColumnHidden(1, true);
}

VentanasPpal::~VentanasPpal() {
    seguimiento_.setObserver(nullptr);
}

void VentanasPpal::setMenu(QMenu* menu, QAction* alFrente, QAction* cerrar, QAction* selTodo) {
    // setMenu may be called again: the three connections of the previous menu are dropped first so
    // that no action fires twice.
    for (auto& c : conexiones_)
        disconnect(c);
    menu_ = menu;
    alFrente_ = alFrente;
    cerrar_ = cerrar;
    menu_->setDefaultAction(alFrente);
    conexiones_[0] = connect(alFrente, &QAction::triggered, this, &VentanasPpal::ToTopPorMenu);
    conexiones_[1] = connect(cerrar, &QAction::triggered, this, &VentanasPpal::CerrarPorMenu);
    conexiones_[2] = connect(selTodo, &QAction::triggered, lista_, &QTreeWidget::selectAll);
}

void VentanasPpal::aplicarDisponibilidad() {
    // Only keys that comandoDeClave maps to a command are marked; an action whose key has no
    // command keeps its current state.
    for (const auto& [clave, accion] : botones_)
        if (const auto c = comandoDeClave(clave))
            marcarDisponibilidad(accion, motivoNoDisponible(run_, run_.windowSystem, *c));
    marcarDisponibilidad(alFrente_,
                         motivoNoDisponible(run_, run_.windowSystem, ComandoVentana::AlFrente));
    marcarDisponibilidad(cerrar_,
                         motivoNoDisponible(run_, run_.windowSystem, ComandoVentana::Cerrar));
}

void VentanasPpal::tick(float t) {
    temporizador_.tick(t);
}

void VentanasPpal::ActualizarResultados() {
    // Each rebuild reads the browser class and the optHPag option afresh, so changes to either
    // take effect at the next tick.
    seguimiento_.ActualizarResultados(run_.claseNavegador, run_.dicOpciones("optHPag"));
}

void VentanasPpal::ToTopPorMenu() {
    comandos_.TraerAlFrente();
}

void VentanasPpal::CerrarPorMenu() {
    comandos_.ComandoVentanas("Cerrar");
}

void VentanasPpal::JyC() {
    comandos_.JyC(run_.dicOpciones("optExeJyC"));
}

void VentanasPpal::MostrarTodo() {
    comandos_.MostrarTodo();
}

void VentanasPpal::CerrarAlSalir(std::string_view optFinPag, std::string_view optFinHPag) {
    // Starting with nothing selected makes each command below act on the single row selected in
    // that turn.
    seguimiento_.deseleccionarTodo();
    const int n = static_cast<int>(seguimiento_.filas().size());
    for (int i = 0; i < n; ++i) {
        seguimiento_.seleccionar(i, true);
        // A dimmed row follows optFinHPag and any other row follows optFinPag; other values leave
        // the window alone, e.g. optFinHPag "1" neither closes nor shows a dimmed row.
        if (seguimiento_.filas()[i].atenuada) {
            if (optFinHPag == "0")
                comandos_.ComandoVentanas("Cerrar");
            else if (optFinHPag == "2")
                comandos_.ComandoVentanas("Mostrar");
        } else if (optFinPag == "1") {
            comandos_.ComandoVentanas("Cerrar");
        }
        // The row is deselected before the next one, so at most one row is selected at any time.
        seguimiento_.seleccionar(i, false);
    }
    // A listing is a round trip: the requests above have reached the server.
    windows_.topLevelWindows();
}

// --- the rows on screen ------------------------------------------------------

void VentanasPpal::filasAntesDeReemplazar() {
    // Painting stays off from here until filasReemplazadas has refilled the list, so the
    // replacement is drawn once.
    lista_->setUpdatesEnabled(false);
}

void VentanasPpal::filasReemplazadas() {
    llenar();
    lista_->setUpdatesEnabled(true);
}

void VentanasPpal::mostrarFila(int fila) {
    if (QTreeWidgetItem* item = lista_->topLevelItem(fila))
        lista_->scrollToItem(item);
}

// Refills the list from the tracker's rows, their selection and focus
// included; the user's own changes are read back in seleccionCambiada.
void VentanasPpal::llenar() {
    // The flag and the two signal blockers keep the refill's own clearing, current row and
    // selection from being written back into the tracker.
    llenando_ = true;
    const QSignalBlocker bloqueo(lista_);
    const QSignalBlocker bloqueoSeleccion(lista_->selectionModel());
    lista_->clear();
    // Dimmed rows take the palette's disabled-text brush, so they follow the style's own colours.
    const QBrush atenuado = lista_->palette().brush(QPalette::Disabled, QPalette::Text);
    const auto& filas = seguimiento_.filas();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(filas.size()));
    for (const browser::FilaVentana& f : filas) {
        auto* item = new QTreeWidgetItem(
            {QString::fromStdString(f.titulo), QString::fromStdString(f.columna2())});
        // Column 0 carries the row's key under Qt::UserRole.
        item->setData(0, Qt::UserRole, QString::fromStdString(f.clave));
        item->setIcon(0, ImagenesArbol::imagen(f.icono));
        if (f.atenuada)
            item->setForeground(0, atenuado);
        items.append(item);
    }
    lista_->addTopLevelItems(items);
    const int foco = seguimiento_.filaFoco();
    // NoUpdate moves the current index without touching the selection, which the loop below then
    // sets row by row from the tracker.
    if (foco >= 0)
        lista_->selectionModel()->setCurrentIndex(lista_->model()->index(foco, 0),
                                                  QItemSelectionModel::NoUpdate);
    // items and filas have the same length and order, so index i names the same row in both.
    for (int i = 0; i < static_cast<int>(filas.size()); ++i)
        items[i]->setSelected(filas[static_cast<std::size_t>(i)].seleccionada);
    llenando_ = false;
}

void VentanasPpal::seleccionCambiada() {
    if (llenando_)
        return;
    // The whole selection is copied across by row index, so the list must keep the tracker's row
    // order, which llenar ensures.
    for (int i = 0; i < lista_->topLevelItemCount(); ++i)
        seguimiento_.seleccionar(i, lista_->topLevelItem(i)->isSelected());
}

bool VentanasPpal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lista_ && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Delete closes the selected windows. Ctrl+A must match the modifiers exactly, so
        // Ctrl+Shift+A passes through to the list.
        if (k->key() == Qt::Key_Delete) {
            comandos_.ComandoVentanas("Cerrar");
            return true;
        }
        if (k->key() == Qt::Key_A && k->modifiers() == Qt::ControlModifier) {
            lista_->selectAll();
            return true;
        }
    } else if (watched == lista_->viewport() && esPresion(event)) {
        auto* m = static_cast<QMouseEvent*>(event);
        // Only right presses are taken. They are consumed even when no row is under the pointer,
        // so the list's own handling never sees them.
        if (m->button() != Qt::RightButton)
            return false;
        // The row under the pointer joins the selection; the menu opens on it.
        if (QTreeWidgetItem* item = lista_->itemAt(m->position().toPoint())) {
            item->setSelected(true);
            // The menu opens only after setMenu has given one.
            if (menu_)
                menu_->popup(m->globalPosition().toPoint());
        }
        return true;
    }
    return false;
}

// --- what the tracker needs of the main window -------------------------------

bool VentanasPpal::visible() {
    return ppal_.ventana.isVisible();
}

void VentanasPpal::traerAlFrente() {
    // The window is raised and then activated so that it is both on top and has focus.
    ppal_.ventana.raise();
    ppal_.ventana.activateWindow();
}

void VentanasPpal::mostrarPopupsPropios(bool show) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only top-level widgets whose parent is the main window are toggled; the main window
        // itself and pop-up menus are skipped.
        if (w == &ppal_.ventana || w->parentWidget() != &ppal_.ventana || w->inherits("QMenu"))
            continue;
        w->setVisible(show);
    }
}

void VentanasPpal::avisarOcultas(int cuenta) {
    // The timer runs on while the box is open; its next rebuilds raise no
    // second box over this one.
    if (avisando_)
        return;
    // The flag is held while the box is open. Its text is message 1 field 0, then the count, then
    // field 1 (e.g. a count of 3 goes between the two fields), and field 2 is passed as aviso's
    // third argument.
    avisando_ = true;
    const Textos t(run_);
    dialogos_.aviso(&ppal_.ventana,
                    t.campoMensaje(1, 0) + QString::number(cuenta) + t.campoMensaje(1, 1),
                    t.campoMensaje(1, 2));
    avisando_ = false;
}

void VentanasPpal::guardarArbolSiSucio() {
    ppal_.guardarArbolSiSucio();
}

void VentanasPpal::ocultarAplicacion() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Widgets already hidden are not recorded, so mostrarAplicacion shows only those this call
        // hid. A menu is never recorded.
        if (!w->isVisible() || w->inherits("QMenu"))
            continue;
        ocultadas_.append(w);
        w->hide();
    }
}

void VentanasPpal::mostrarAplicacion() {
    // The list is emptied before anything is shown, so the next hide-all starts a fresh list. A
    // null QPointer, a widget deleted meanwhile, is skipped, and frmMenuPpal is never shown from
    // here.
    const QList<QPointer<QWidget>> ocultadas = std::exchange(ocultadas_, {});
    for (const QPointer<QWidget>& w : ocultadas)
        if (w && w->objectName() != QLatin1String("frmMenuPpal"))
            w->show();
    // The main window stays above the browser windows it commands.
    ppal_.ventana.raise();
}

std::vector<std::uint32_t> VentanasPpal::procesosDeInicio() {
    // The callback defaults to empty, and then no start-up processes are reported.
    return ppal_.procesosDeInicio ? ppal_.procesosDeInicio() : std::vector<std::uint32_t>{};
}

}  // namespace tarvelo
