#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "browser/VentanasDePaginas.h"
#include "lang/Textos.h"
#include "lang/TraducirForm.h"
#include "settings/Ejecucion.h"
#include "tree/AccionesPpal.h"
#include "tree/Tareas.h"
#include "tree/TaskTree.h"
#include "window/BarraPpal.h"
#include "window/Dialogos.h"
#include "window/LayoutPpal.h"

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class QToolBar;
class QTreeView;
class QTreeWidget;

namespace tarvelo {

class AperturaPaginas;
class frmMenuPpal;
class ArrastreTareas;
class ImagenSvg;
class PageListModel;
class TaskTreeModel;
class VentanasPpal;
class frmDetalles;

// The main window: a narrow, always-on-top bar with a drawn title strip, the
// address box, the toolbar, the task tree, the page list and the list of
// browser windows. It holds the owner of the task tree for the whole run, and
// offers the other windows the few actions they need through AccionesPpal
// and AccionesBarra.
class frmPpal : public QWidget,
                public ArbolConSeleccion,
                public AccionesPpal,
                public AccionesBarra {
    Q_OBJECT
  public:
    // The run's state, the dialogs, the page launcher and the menu window
    // outlive the window; the menu window's pop-ups are this window's and
    // their entries are connected here. procesosDeInicio gives the pids of the
    // start-up programs running (none when not given).
    frmPpal(Ejecucion& run, Dialogos& dialogos, AperturaPaginas& paginas, frmMenuPpal& menu,
            std::function<std::vector<std::uint32_t>()> procesosDeInicio = {});
    ~frmPpal() override;

    // The load: captions, the tree from Tareas.mwl, the root listed, the
    // place and size, the ticked pages opened when the options say so.
    void Cargar();

    // --- the tree and the page list -----------------------------------------
    QWidget* ventana() override { return this; }
    void ListarDetalles(const QString& clave) override;
    void CliquearNodo(const QString& clave) override;
    // Orders the node's children and scrolls it into view.
    void ExpandTree(NodeId nodo) override;
    bool moverNodo(NodeId nodo, NodeId carpeta) override;
    void TildarRama(NodeId nodo, bool checked, int image);
    bool CargarTareas();
    // Writes the tree; a failure is told to the user and the old file stays whole.
    bool GuardarTareas();

    // --- entries ---------------------------------------------------------------
    void Nueva(const QString& tipo, const QString& nombre) override;
    void Editar() override;
    bool Eliminar(bool flgEmiteMsg) override;
    frmDetalles* detalles() const { return detalles_; }

    // --- opening pages -------------------------------------------------------
    void SetHora_Tag(const QString& clave) override;
    void abrirDireccion(const QString& direccion, int digito) override;
    void pausaEntrePaginas() override;
    void LanzarPorMenu();
    // Every ticked page: one whose window is still open comes to the front,
    // the others open, after a question when they are more than
    // kMaxPaginasSinPreguntar.
    void AbrirPaginasMarcadas();
    static constexpr std::size_t kMaxPaginasSinPreguntar = 20;

    // --- commands and exit ---------------------------------------------------
    void Submenues(const QString& clave);
    void ConfirmarSalida() override;

    // --- layout --------------------------------------------------------------
    void AcomodarAlto(int alto) override;
    // The title strip: collapse and extension, the pointer check, the mini
    // toolbar and the control buttons.
    void ExtenderContraer();
    void VigilarPuntero();
    BarraPpal* barra() const { return barra_; }
    const window::ControlesPpal& controles() const override { return controles_; }
    void abrirArchivo(const QString& archivo) override;
    void comandoMiniTB(int indice) override;

    // --- state of the tree ---------------------------------------------------
    Tareas& tareas() { return tareas_; }
    TaskTree& tree() { return tareas_.tree(); }
    // The key of the node the last click or key went to.
    const QString& strNodoActual() const { return strNodoActual_; }
    TaskTreeModel* modeloArbol() const { return modeloArbol_; }
    PageListModel* modeloLista() const { return modeloLista_; }
    NodeId nodoSeleccionado() const;
    void seleccionarNodo(NodeId id) override;
    // Opens the folders above the node and scrolls it into view.
    void mostrarNodo(NodeId id) override;
    // Selects the row of the node in the page list and scrolls it into view.
    void seleccionarFilaDe(NodeId id) override;

    // ArbolConSeleccion, for a language switch.
    QString claveNodoSeleccionado() const override;
    void seleccionarNodo(const QString& clave) override;

    // The pop-up menus of the tree and the page list, from the menu window.
    QMenu* menuArbol() const;
    QMenu* menuLista() const;

    // Called when the window unloads (the shutdown sequence); without one the
    // unload saves the tree itself.
    void setAlDescargar(std::function<void(frmPpal&)> f) { alDescargar_ = std::move(f); }

    // One tick of the 200 ms keyboard timer at t seconds since midnight.
    void tickTeclado(double t);
    // The browser-window list and its commands.
    VentanasPpal* ventanas() const { return ventanas_; }
    // The Ctrl-drag moves of the tree and the page list.
    ArrastreTareas* arrastre() const { return arrastre_; }

  signals:
    // The tree file was damaged at load; the text names the kept copy.
    void tareasDanadas(const QString& texto);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void crearControles();
    void conectarMenus();
    void aplicarLayout();
    void conectar();

    bool teclaArbolOLista(QKeyEvent* e);
    bool presionArbol(QMouseEvent* e);
    bool presionLista(QMouseEvent* e);
    bool soltarEnTxtUrl(QDropEvent* e);
    void clicNodo(NodeId id);
    void cambioCheck(NodeId id, bool checked);
    void clicFila(const QModelIndex& index);
    void dobleClicLista(const QModelIndex& index);
    void alExpandir(const QModelIndex& index);
    void alContraer(const QModelIndex& index);
    void cambioTxtDescrip(const QString& texto);
    void seguirSeleccion(NodeId id, bool porCodigo);
    void cajaSigueLista();
    void mostrarMenuArbol(NodeId id, const QPoint& global);
    void mostrarMenuLista(const QPoint& global);
    void abrirPagina(NodeId id);
    void clicIr();
    void clicBrowse();
    void refrescarTrasIdioma();
    void aplicarDisponibilidad();
    void raizSigueIdioma();
    void listar(NodeId carpeta);
    void avisarDanio();
    QRect pantallaDe(const QRect& lugar) const;
    QPoint enPantalla(const QRect& lugar) const;
    void ponerEnPantalla();
    void guardarPeriodico();
    void avisarGuardadoFallido(const SaveResult& r);
    QString rutaCarpeta(NodeId id) const;
    ServiciosArbol servicios() { return {run_, dialogos_, tareas_, *this}; }
    Textos textos() const { return Textos(run_); }

    Ejecucion& run_;
    Dialogos& dialogos_;
    AperturaPaginas& paginas_;
    frmMenuPpal& menu_;
    Tareas tareas_;
    TaskTree& tree_;
    // The browser windows the ticked pages opened in, for the session.
    browser::VentanasDePaginas ventanasDePaginas_;
    std::function<void(frmPpal&)> alDescargar_;
    int lngAnchoNormal_ = 0;
    // Ordering of a folder's children when the view expands it is allowed.
    bool flgExpandTrv_ = false;
    // The tree's expansions and collapses reach the view, not the tree, while set.
    bool cargando_ = false;
    QString strNodoActual_;
    QStringList nombresEstado_;  // the three window states, message 102
    TaskTreeModel* modeloArbol_ = nullptr;
    PageListModel* modeloLista_ = nullptr;
    QPointer<frmDetalles> detalles_;
    bool checkEnEsteClic_ = false;
    bool seleccionandoPorCodigo_ = false;  // seleccionarNodo is moving the selection
    bool poniendoCaja_ = false;            // the box is being set, not typed in
    unsigned turnoSeleccion_ = 0;          // counts the selection's moves
    bool descargado_ = false;
    bool guardadoFallido_ = false;   // the last periodic save failed and was told
    bool avisandoGuardado_ = false;  // its box is open

    VentanasPpal* ventanas_ = nullptr;
    ArrastreTareas* arrastre_ = nullptr;
    BarraPpal* barra_ = nullptr;

    // Controls, in the window's control order.
    ImagenSvg* imgTitulo_ = nullptr;
    ImagenSvg* imgTituloSF_ = nullptr;
    ImagenSvg* imgTitAdic_ = nullptr;
    ImagenSvg* imgTitAdicSF_ = nullptr;
    ImagenSvg* imgControles_ = nullptr;
    QLabel* lblUrl_ = nullptr;
    QLineEdit* txtUrl_ = nullptr;
    QPushButton* cmdBrowse_ = nullptr;
    QPushButton* cmdIr_ = nullptr;
    QToolBar* tlbHerramientas_ = nullptr;
    QTreeView* trvTareas_ = nullptr;
    QLineEdit* txtDescrip_ = nullptr;
    QTreeView* lsvTareas_ = nullptr;
    QToolBar* tlbWndSel_ = nullptr;
    QTreeWidget* lsvResultados_ = nullptr;
    QTimer* tmrTeclado_ = nullptr;
    QTimer* tmrEnPantalla_ = nullptr;  // a move has settled
    QObject* cdgBrowse_ = nullptr;
    window::ControlesPpal controles_ = window::disenioPpal();
};

}  // namespace tarvelo
