#include "app/frmPpal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <filesystem>
#include <utility>

#include "app/Comandos.h"
#include "app/frmMenuPpal.h"
#include "browser/AperturaPaginas.h"
#include "browser/Disponibilidad.h"
#include "browser/VentanasPpal.h"
#include "common/DataDir.h"
#include "common/SafeFile.h"
#include "import/ImportacionVentanas.h"
#include "lang/CaptionFile.h"
#include "lang/Languages.h"
#include "lang/Messages.h"
#include "lang/Textos.h"
#include "programs/frmExeIniciales.h"
#include "settings/Ajustes.h"
#include "settings/frmConfig.h"
#include "tree/ArrastreTareas.h"
#include "tree/ImagenesArbol.h"
#include "tree/PageListModel.h"
#include "tree/Tag.h"
#include "tree/TaskTreeModel.h"
#include "tree/frmBuscar.h"
#include "tree/frmDetalles.h"
#include "window/DialogChrome.h"
#include "window/Espera.h"
#include "window/Globos.h"
#include "window/ImagenSvg.h"
#include "window/LayoutPpal.h"
#include "window/Presion.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The tree shows a node's selected picture while the node is selected.
class DelegadoArbol : public DelegadoResalte {
  public:
    using DelegadoResalte::DelegadoResalte;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        DelegadoResalte::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected)
            option->icon = qvariant_cast<QIcon>(index.data(TaskTreeModel::SelectedDecorationRole));
    }
};

// Seconds since midnight, as the keyboard timer counts them.
double segundosDelDia() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

}  // namespace

frmPpal::frmPpal(Ejecucion& run, Dialogos& dialogos, AperturaPaginas& paginas, frmMenuPpal& menu,
                 std::function<std::vector<std::uint32_t>()> procesosDeInicio)
    : run_(run),
      dialogos_(dialogos),
      paginas_(paginas),
      menu_(menu),
      tareas_(run.dataDir / std::string(kTareasFile)),
      tree_(tareas_.tree()),
      ventanasDePaginas_(sessionFile("page-windows", qgetenv("DISPLAY").toStdString())) {
    tareas_.copias().setConservar(settings::Ajustes::leer().valor(settings::kCopiasConservadas));
    cargarRecursosApp();
    ImagenesArbol::inicializar();
    setObjectName(QStringLiteral("frmPpal"));
    setWindowTitle(QStringLiteral("0029"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    modeloArbol_ = new TaskTreeModel(tree_, this);
    modeloLista_ = new PageListModel(tree_, this);
    crearControles();
    ventanas_ = new VentanasPpal({*this, [this] { VigilarPuntero(); },
                                  [this] { guardarPeriodico(); }, std::move(procesosDeInicio)},
                                 run_, dialogos_, lsvResultados_, tlbWndSel_);
    // The window list's toolbar is as wide as its buttons need in the style
    // at hand, so that none goes behind the overflow arrow; it keeps its
    // distance from the right edge.
    const QSize botones = tlbWndSel_->sizeHint();
    controles_.tlbWndSel.width = twips::deX(botones.width());
    controles_.tlbWndSel.height =
        std::max(controles_.tlbWndSel.height, twips::deY(botones.height()));
    controles_.tlbWndSel.left =
        window::anchoNormal(controles_) - controles_.tlbWndSel.width - window::kMargenBarraVentanas;
    aplicarLayout();
    // Tarvelo's own window is kept on top by the window system that has it
    // (X11, also under Xwayland), whichever commands the other windows.
    barra_ = new BarraPpal(*this, *this,
                           run_.ventanasPropias ? run_.ventanasPropias : run_.windowSystem);
    conectar();
    conectarMenus();
    arrastre_ = new ArrastreTareas(tareas_, *this, modeloArbol_, modeloLista_, trvTareas_,
                                   lsvTareas_, this);
    globosSiempre(this);
}

frmPpal::~frmPpal() {
    delete ventanas_;
    if (detalles_)
        delete detalles_.data();
    // The views and models go while the tree they show is still there.
    delete trvTareas_;
    delete lsvTareas_;
    delete modeloArbol_;
    delete modeloLista_;
}

// Every control of the window, created in the window's control order, named
// as the controls are named everywhere and carrying its caption id.
void frmPpal::crearControles() {
    auto img = [this](const char* name, const char* picture, const char* tooltip = nullptr) {
        auto* w = new ImagenSvg(QStringLiteral(":/tarvelo/img/") + QLatin1String(picture), this);
        w->setObjectName(QString::fromUtf8(name));
        if (tooltip)
            w->setToolTip(QLatin1String(tooltip));
        return w;
    };
    imgTitAdic_ = img("imgTitAdic", "titulo-adic.svg");
    imgTitAdicSF_ = img("imgTitAdicSF", "titulo-adic-inactivo.svg");
    imgTitulo_ = img("imgTítulo", "titulo.svg", "0048");
    imgTituloSF_ = img("imgTítuloSF", "titulo-inactivo.svg");
    imgControles_ = img("imgControles", "controles.svg");
    img("imgControlesMD", "controles.svg")->hide();
    img("imgControlesMI", "controles-mi.svg")->hide();
    img("imgControlesR", "controles-r.svg")->hide();
    const char* resaltes[] = {"resalte-ancho-max.svg", "resalte-minimizar.svg",
                              "resalte-maximizar.svg", "resalte-cerrar.svg"};
    const char* tipsControles[] = {"0034", "0049", "0050", "0052"};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "imgControls(" + QByteArray::number(i) + ")";
        img(name.constData(), resaltes[i], tipsControles[i])->hide();
    }
    img("imgWidthMax", "resalte-ancho-max.svg")->hide();
    img("imgWidthMin", "resalte-ancho-min.svg")->hide();
    img("imgMaximizar", "resalte-maximizar.svg", "0050")->hide();
    img("imgRestaurar", "resalte-restaurar.svg", "0051")->hide();
    const char* tipsMini[] = {nullptr, "0033", "0032", "0031", "0030",
                              "0024",  "0026", "0023", "0025", "0027"};
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "imgMiniTB(" + QByteArray::number(i) + ")";
        const QByteArray picture = "mini-" + QByteArray::number(i) + ".svg";
        img(name.constData(), picture.constData(), tipsMini[i])->hide();
    }
    imgTituloSF_->hide();
    imgTitAdic_->hide();
    imgTitAdicSF_->hide();

    lblUrl_ = new QLabel(QStringLiteral("0028"), this);
    lblUrl_->setObjectName(QStringLiteral("lblUrl"));
    txtUrl_ = new QLineEdit(this);
    txtUrl_->setObjectName(QStringLiteral("txtUrl"));
    txtUrl_->setAcceptDrops(true);
    cmdBrowse_ = new QPushButton(QStringLiteral("0021"), this);
    cmdBrowse_->setObjectName(QStringLiteral("cmdBrowse"));
    cmdIr_ = new QPushButton(QStringLiteral("0022"), this);
    cmdIr_->setObjectName(QStringLiteral("cmdIr"));
    cmdIr_->setEnabled(false);
    cmdIr_->setDefault(true);

    tlbHerramientas_ = new QToolBar(this);
    tlbHerramientas_->setObjectName(QStringLiteral("tlbHerramientas"));
    tlbHerramientas_->setIconSize(QSize(16, 16));
    // Seven buttons share a narrow strip.
    tlbHerramientas_->setStyleSheet(
        QStringLiteral("QToolBar { spacing: 0px; padding: 0px; border: none; }"
                       "QToolButton { padding: 1px; margin: 0px; }"));
    const struct {
        const char* clave;
        const char* tip;
        const char* icono;
        bool separado;
    } botones[] = {
        {"Shell", "0041", "abrir", false},
        {"Buscar", "0042", "buscar", true},
        {"ABM", "0043", "abm", true},
        {"Importar", "0044", "importar", false},
        {"Opciones", "0045", "opciones", false},
        {"Ayuda", "0046", "ayuda", true},
        {"Salir", "0047", "salir", true},
    };
    for (const auto& b : botones) {
        if (b.separado)
            tlbHerramientas_->addSeparator();
        QAction* a = tlbHerramientas_->addAction(
            QIcon(QStringLiteral(":/tarvelo/img/barra-%1.svg").arg(QLatin1String(b.icono))),
            QString());
        a->setObjectName(QLatin1String(b.clave));
        a->setToolTip(QLatin1String(b.tip));
    }

    trvTareas_ = new QTreeView(this);
    trvTareas_->setObjectName(QStringLiteral("trvTareas"));
    trvTareas_->setModel(modeloArbol_);
    trvTareas_->setHeaderHidden(true);
    trvTareas_->setItemDelegate(new DelegadoArbol(trvTareas_));
    trvTareas_->setSelectionMode(QAbstractItemView::SingleSelection);
    trvTareas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvTareas_->setIconSize(QSize(16, 16));
    trvTareas_->setToolTip(QStringLiteral("0035"));

    txtDescrip_ = new QLineEdit(QStringLiteral("0038"), this);
    txtDescrip_->setObjectName(QStringLiteral("txtDescrip"));

    lsvTareas_ = new QTreeView(this);
    lsvTareas_->setObjectName(QStringLiteral("lsvTareas"));
    lsvTareas_->setModel(modeloLista_);
    lsvTareas_->setRootIsDecorated(false);
    lsvTareas_->setItemsExpandable(false);
    lsvTareas_->setUniformRowHeights(true);
    lsvTareas_->setAllColumnsShowFocus(true);
    lsvTareas_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lsvTareas_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvTareas_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvTareas_->setToolTip(QStringLiteral("0036"));
    lsvTareas_->header()->setStretchLastSection(false);
    lsvTareas_->header()->setDefaultSectionSize(110);

    tlbWndSel_ = new QToolBar(this);
    tlbWndSel_->setObjectName(QStringLiteral("tlbWndSel"));

    lsvResultados_ = new QTreeWidget(this);
    lsvResultados_->setObjectName(QStringLiteral("lsvResultados"));
    lsvResultados_->setColumnCount(2);
    lsvResultados_->setRootIsDecorated(false);
    lsvResultados_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lsvResultados_->setToolTip(QStringLiteral("0037"));

    tmrEnPantalla_ = new QTimer(this);
    tmrEnPantalla_->setSingleShot(true);
    tmrEnPantalla_->setInterval(400);
    connect(tmrEnPantalla_, &QTimer::timeout, this, &frmPpal::ponerEnPantalla);
    if (QScreen* s = QGuiApplication::primaryScreen())
        connect(s, &QScreen::geometryChanged, tmrEnPantalla_, qOverload<>(&QTimer::start));

    tmrTeclado_ = new QTimer(this);
    tmrTeclado_->setObjectName(QStringLiteral("tmrTeclado"));
    tmrTeclado_->setInterval(200);

    cdgBrowse_ = new QObject(this);
    cdgBrowse_->setObjectName(QStringLiteral("cdgBrowse"));
    cdgBrowse_->setProperty("filter", QStringLiteral("0020"));

    // The strip's pictures lie over the controls below them only where they
    // meet; the title, its fillers and the buttons stay on top of each other
    // in their design order.
    imgTitulo_->raise();
    imgTituloSF_->raise();
    imgControles_->raise();
    for (int i = 0; i < 4; ++i)
        findChild<QWidget*>(QStringLiteral("imgControls(%1)").arg(i))->raise();
    for (int i = 0; i < 10; ++i)
        findChild<QWidget*>(QStringLiteral("imgMiniTB(%1)").arg(i))->raise();
}

// Places every control where the layout says, converting twips to pixels here.
void frmPpal::aplicarLayout() {
    const window::ControlesPpal& c = controles_;
    auto place = [this](const QString& name, const window::Lugar& l) {
        if (auto* w = findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            w->setGeometry(twips::aPixeles(l.left, l.top, l.width, l.height));
    };
    place(QStringLiteral("imgTítulo"), c.imgTitulo);
    place(QStringLiteral("imgTítuloSF"), c.imgTituloSF);
    place(QStringLiteral("imgTitAdic"), c.imgTitAdic);
    place(QStringLiteral("imgTitAdicSF"), c.imgTitAdicSF);
    place(QStringLiteral("imgControles"), c.imgControles);
    for (const char* pic : {"imgControlesMD", "imgControlesMI", "imgControlesR"})
        place(QString::fromUtf8(pic), c.imgControles);
    for (std::size_t i = 0; i < c.imgControls.size(); ++i)
        place(QStringLiteral("imgControls(%1)").arg(i), c.imgControls[i]);
    for (std::size_t i = 0; i < c.imgMiniTB.size(); ++i)
        place(QStringLiteral("imgMiniTB(%1)").arg(i), c.imgMiniTB[i]);
    place(QStringLiteral("lblUrl"), c.lblUrl);
    place(QStringLiteral("txtUrl"), c.txtUrl);
    place(QStringLiteral("cmdBrowse"), c.cmdBrowse);
    place(QStringLiteral("cmdIr"), c.cmdIr);
    place(QStringLiteral("tlbHerramientas"), c.tlbHerramientas);
    place(QStringLiteral("trvTareas"), c.trvTareas);
    place(QStringLiteral("txtDescrip"), c.txtDescrip);
    place(QStringLiteral("lsvTareas"), c.lsvTareas);
    place(QStringLiteral("tlbWndSel"), c.tlbWndSel);
    place(QStringLiteral("lsvResultados"), c.lsvResultados);
    lsvResultados_->setColumnWidth(0, twips::aPixelesX(c.lsvResultadosColumna1));
    // The address label's caption is longer in some languages than its design
    // width; it may use the free room up to the toolbar.
    lblUrl_->resize(
        std::max(lblUrl_->width(), twips::aPixelesX(c.tlbHerramientas.left - 60 - c.lblUrl.left)),
        lblUrl_->height());
}

// The screen a place of the window lies on: the one under its centre, else
// under its top-left corner, else the primary one.
QRect frmPpal::pantallaDe(const QRect& lugar) const {
    const QScreen* s = QGuiApplication::screenAt(lugar.center());
    if (!s)
        s = QGuiApplication::screenAt(lugar.topLeft());
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

// Where the window at that place lies whole on its screen: room for the
// strip and, below it, the margin the extended window keeps.
QPoint frmPpal::enPantalla(const QRect& lugar) const {
    const QRect p = pantallaDe(lugar);
    const window::Lugar l = window::dentroDePantalla(
        {lugar.x(), lugar.y(), lugar.width(),
         std::max(lugar.height(),
                  twips::aPixelesY(window::kAltoContraido + window::kMargenInferior))},
        {p.x(), p.y(), p.width(), p.height()});
    return {l.left, l.top};
}

// After a move has settled (a drag of the strip, the window manager, a
// change of screen): the window back whole on its screen and, extended, as
// tall as its new place allows.
void frmPpal::ponerEnPantalla() {
    if (!isVisible() || isMinimized() || isMaximized() || barra_->estado().flgAnimando())
        return;
    const QRect g = geometry();
    const QPoint lugar = enPantalla(QRect(g.topLeft(), QSize(g.width(), 1)));
    if (lugar != g.topLeft())
        move(lugar);
    if (!barra_->estado().flgExtendido() || barra_->estado().flgAnchoTotal())
        return;
    const QRect p = pantallaDe(geometry());
    const int alto = twips::aPixelesY(
        std::max(twips::deY(p.y() + p.height() - lugar.y()) - window::kMargenInferior,
                 int(window::kAltoContraido)));
    if (alto != height())
        resize(width(), alto);
}

void frmPpal::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A drag reports every step: the window is put right once it rests.
    if (tmrEnPantalla_)
        tmrEnPantalla_->start();
}

// The resize handler: the horizontal layout for the new width, then the
// heights. It works only while the window allows it (not during a collapse
// or an extension, and not before the first one).
void frmPpal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!barra_ || !barra_->estado().flgAcomodar())
        return;
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    window::GeometriaPpal g;
    g.ancho = twips::deX(width());
    g.top = twips::deY(y());
    g.pantallaAncho = twips::deX(pantalla.width());
    g.pantallaAlto = twips::deY(pantalla.height());
    g.estado = isMinimized()   ? window::EstadoVentana::Minimizada
               : isMaximized() ? window::EstadoVentana::Maximizada
                               : window::EstadoVentana::Normal;
    const bool normal = window::acomodarPpal(controles_, g);
    aplicarLayout();
    imgTitAdic_->setVisible(controles_.imgTitAdicVisible);
    if (!controles_.imgTitAdicVisible)
        imgTitAdicSF_->hide();
    if (!normal)
        return;
    // Back in the normal state, the program's hidden windows come back.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString n = w->objectName();
        if (w != this && w->isHidden() && n.startsWith(u"frm") && n != u"frmMenuPpal" &&
            n != u"frmSplash")
            w->show();
    }
}

// Every pop-up entry of the menu window is connected here, once, to the
// command it names: the tree's and the page list's to this window, the
// browser-window list's to that list, the search results' and the start-up
// programs' to their open window. The toolbar buttons that open the menu window's menus are here
// too.
void frmPpal::conectarMenus() {
    frmMenuPpal& m = menu_;
    auto a = [this](QAction* accion, auto&& slot) {
        connect(accion, &QAction::triggered, this, slot);
    };
    a(m.mnuLanzarUrl, [this] { LanzarPorMenu(); });
    a(m.mnuEdicion, [this] { Editar(); });
    a(m.mnuNvaP, [this] { Nueva(QStringLiteral("P"), QString()); });
    a(m.mnuNvaC, [this] { Nueva(QStringLiteral("C"), QString()); });
    a(m.mnuBorrar, [this] { Eliminar(true); });
    a(m.mnuEdicion2, [this] { Editar(); });
    a(m.mnuNvaP2, [this] { Nueva(QStringLiteral("P"), QString()); });
    a(m.mnuNvaC2, [this] { Nueva(QStringLiteral("C"), QString()); });
    a(m.mnuBorrar2, [this] { Eliminar(true); });
    ventanas_->setMenu(m.mnuLsvResultados, m.mnuAlFrente, m.mnuCerrarP, m.mnuSelTodo);
    auto buscar = [this](QAction* accion, void (frmBuscar::*op)()) {
        connect(accion, &QAction::triggered, this, [op] {
            if (frmBuscar* b = frmBuscar::abierto())
                (b->*op)();
        });
    };
    buscar(m.mnuLanzarEdit, &frmBuscar::LanzarEditPorMenu);
    buscar(m.mnuEdicion3, &frmBuscar::Editar2);
    buscar(m.mnuBorrar3, &frmBuscar::Eliminar2);
    buscar(m.mnuSelTodo2, &frmBuscar::seleccionarTodo);
    auto programas = [this](QAction* accion, void (frmExeIniciales::*op)()) {
        connect(accion, &QAction::triggered, this, [op] {
            if (frmExeIniciales* w = frmExeIniciales::abierto())
                (w->*op)();
        });
    };
    programas(m.mnuAbrirCerrar, &frmExeIniciales::AbrirCerrarPorMenu);
    programas(m.mnuInsExe, &frmExeIniciales::NuevoExe);
    programas(m.mnuBorrarExe, &frmExeIniciales::EliminarExe);

    const std::pair<const char*, QMenu*> botones[] = {{"ABM", m.mnuDir},
                                                      {"Importar", m.mnu_Importar},
                                                      {"Opciones", m.mnu_Opciones},
                                                      {"Ayuda", m.mnu_Ayud}};
    for (const auto& [clave, menu] : botones) {
        QAction* boton = tlbHerramientas_->findChild<QAction*>(QLatin1String(clave));
        connect(boton, &QAction::triggered, this, [menu, boton, this] {
            frmMenuPpal::mostrarBajoBoton(menu, tlbHerramientas_, boton);
        });
    }
}

QMenu* frmPpal::menuArbol() const {
    return menu_.mnuTrvTareas;
}

QMenu* frmPpal::menuLista() const {
    return menu_.mnuLsvTareas;
}

void frmPpal::conectar() {
    connect(modeloArbol_, &TaskTreeModel::checkChangeRequested, this, &frmPpal::cambioCheck);
    connect(modeloArbol_, &TaskTreeModel::expandedStateChanged, this,
            [this](const QModelIndex& i, bool expanded) {
                if (trvTareas_->isExpanded(i) != expanded)
                    trvTareas_->setExpanded(i, expanded);
            });
    connect(trvTareas_, &QTreeView::expanded, this, &frmPpal::alExpandir);
    connect(trvTareas_, &QTreeView::collapsed, this, &frmPpal::alContraer);
    connect(trvTareas_, &QTreeView::clicked, this, [this](const QModelIndex& i) {
        if (checkEnEsteClic_)
            return;
        NodeId id = modeloArbol_->nodeAt(i);
        if (id != kNoNode)
            clicNodo(id);
    });
    connect(trvTareas_, &QTreeView::doubleClicked, this, [this](const QModelIndex&) {
        if (strNodoActual_.startsWith(QLatin1Char('P')))
            abrirPagina(tree_.find(strNodoActual_.toStdString()));
    });
    connect(lsvTareas_, &QTreeView::clicked, this, &frmPpal::clicFila);
    connect(lsvTareas_, &QTreeView::doubleClicked, this, &frmPpal::dobleClicLista);
    connect(txtDescrip_, &QLineEdit::textChanged, this, &frmPpal::cambioTxtDescrip);
    // The box names the folder the page list shows, whatever listed it, and
    // the list follows the tree's selection, whatever moved it.
    connect(modeloLista_, &QAbstractItemModel::modelReset, this, &frmPpal::cajaSigueLista);
    connect(modeloArbol_, &QAbstractItemModel::dataChanged, this, [this] { cajaSigueLista(); });
    // The view moves the selection itself on keys, clicks and the removal of
    // the selected node (then in the midst of the tree's change): the list
    // follows once that is over, unless code has chosen a node since.
    connect(trvTareas_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        // With a button held the user may be starting a drag: the list
        // follows once the button is released (or the click is handled).
        if (seleccionandoPorCodigo_ || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        const unsigned turno = ++turnoSeleccion_;
        QMetaObject::invokeMethod(
            this,
            [this, turno] {
                const NodeId id = nodoSeleccionado();
                if (turno == turnoSeleccion_ && id != kNoNode)
                    seguirSeleccion(id, false);
            },
            Qt::QueuedConnection);
    });
    connect(txtUrl_, &QLineEdit::textChanged, this,
            [this](const QString& t) { cmdIr_->setEnabled(!t.isEmpty()); });
    connect(cmdIr_, &QPushButton::clicked, this, &frmPpal::clicIr);
    connect(cmdBrowse_, &QPushButton::clicked, this, &frmPpal::clicBrowse);
    connect(tmrTeclado_, &QTimer::timeout, this, [this] { tickTeclado(segundosDelDia()); });

    auto boton = [this](const char* clave, auto&& slot) {
        if (auto* a = tlbHerramientas_->findChild<QAction*>(QLatin1String(clave)))
            connect(a, &QAction::triggered, this, slot);
    };
    boton("Shell", [this] { AbrirPaginasMarcadas(); });
    boton("Salir", [this] { ConfirmarSalida(); });
    boton("Buscar", [this] {
        barra_->contraerSiExtendida();
        frmBuscar::mostrar(servicios(), menu_.mnuLsvBuscar)
            ->setProperty(kPropiedadContextoAyuda, kAyudaBusqueda);
    });

    for (QObject* o : {static_cast<QObject*>(trvTareas_), static_cast<QObject*>(lsvTareas_),
                       static_cast<QObject*>(trvTareas_->viewport()),
                       static_cast<QObject*>(lsvTareas_->viewport()),
                       static_cast<QObject*>(txtDescrip_), static_cast<QObject*>(txtUrl_)})
        o->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Load

void frmPpal::Cargar() {
    TraducirForm(this, run_);
    aplicarDisponibilidad();
    nombresEstado_ = textos().LeerMensaje(102).mid(0, 3);
    CargarTareas();
    ListarDetalles(QStringLiteral("CR"));
    seleccionarNodo(tree_.root());
    trvTareas_->scrollTo(modeloArbol_->indexOf(tree_.root()));
    QuitarMarco(this);
    DeshabilitarMenuSistema(this);

    // The saved place, brought whole onto the screen when that has become
    // smaller, or scaled, since it was saved.
    const PosVentana& pos = run_.posVentanas[POS_PPAL];
    lngAnchoNormal_ = window::anchoNormal(controles_);
    const QPoint guardado = twips::aPixeles(pos.left, pos.top);
    const QRect pantalla = pantallaDe(QRect(guardado, QSize(twips::aPixelesX(lngAnchoNormal_), 1)));
    const QPoint lugar = enPantalla(QRect(guardado, QSize(twips::aPixelesX(lngAnchoNormal_), 1)));
    move(lugar);
    const int top = lugar.y() == guardado.y() ? pos.top : twips::deY(lugar.y());
    const int alto = twips::deY(pantalla.y() + pantalla.height()) - top - window::kMargenInferior;
    resize(twips::aPixelesX(lngAnchoNormal_),
           twips::aPixelesY(std::max(alto, int(window::kAltoContraido))));
    AcomodarAlto(alto);

    if (run_.dicOpciones("optIniPag") == "1")
        AbrirPaginasMarcadas();
    flgExpandTrv_ = true;
    // Closed during the pauses of the ticked pages: nothing more to start.
    if (descargado_)
        return;
    InstalarProcVentana(this);
    tmrTeclado_->start();
    if (tareas_.ultimaCarga().damaged())
        QTimer::singleShot(0, this, &frmPpal::avisarDanio);
}

bool frmPpal::CargarTareas() {
    const TareasLoad& carga = tareas_.cargar(textos().campoMensaje(109, 0).toStdString());
    // A missing file is made at once, empty (an empty tree); a failure here
    // shows at the first save, which tells it.
    if (carga.missing)
        saveFileAtomically(tareas_.store().file(), {});
    // The view takes over the expanded states that the file kept; the tree
    // already has them, so it is not marked changed.
    cargando_ = true;
    for (NodeId id : tree_.collectionOrder())
        if (tree_.node(id).expanded)
            trvTareas_->setExpanded(modeloArbol_->indexOf(id), true);
    NodeId raiz = tree_.root();
    trvTareas_->collapse(modeloArbol_->indexOf(raiz));
    trvTareas_->expand(modeloArbol_->indexOf(raiz));
    cargando_ = false;
    ExpandTree(raiz);
    return !carga.damaged();
}

// The damaged file is kept as a copy before the first save overwrites it
// (the first free name of "<file>.bak", ".bak.2", ...); the user is told
// where, and which records could not be placed where the file had them.
void frmPpal::avisarDanio() {
    const std::filesystem::path archivo = tareas_.store().file();
    const std::filesystem::path copia = nextBackupPath(archivo);
    QString texto = textos().campoMensaje(108, 0) + QLatin1Char('\n') + q(copia.string());
    int n = 0;
    for (const TareasProblem& p : tareas_.ultimaCarga().problems) {
        if (++n > 8) {
            texto += QStringLiteral("\n…");
            break;
        }
        texto += QLatin1Char('\n') + q(p.message);
    }
    emit tareasDanadas(texto);
    dialogos_.aviso(this, texto, textos().campoMensaje(108, 1));
}

// The timer's save of a changed tree. A failure is told once, and again only
// after a save has worked; the timer goes on while the box is open, and
// raises no second one.
void frmPpal::guardarPeriodico() {
    if (!tareas_.flgTrvSucio() || avisandoGuardado_)
        return;
    const SaveResult r = tareas_.guardar();
    if (r.ok) {
        guardadoFallido_ = false;
        return;
    }
    if (guardadoFallido_)
        return;
    guardadoFallido_ = true;
    avisandoGuardado_ = true;
    avisarGuardadoFallido(r);
    avisandoGuardado_ = false;
}

void frmPpal::avisarGuardadoFallido(const SaveResult& r) {
    const Textos t = textos();
    dialogos_.critico(this, t.campoMensaje(110, 0) + QLatin1Char('\n') + q(r.error),
                      t.campoMensaje(110, 1));
}

bool frmPpal::GuardarTareas() {
    const SaveResult r = tareas_.guardar();
    if (r.ok)
        return true;
    avisarGuardadoFallido(r);
    return false;
}

// ---------------------------------------------------------------------------
// Layout

void frmPpal::AcomodarAlto(int alto) {
    window::AcomodarAlto(controles_, alto);
    aplicarLayout();
}

void frmPpal::ExtenderContraer() {
    barra_->ExtenderContraer();
}

void frmPpal::VigilarPuntero() {
    barra_->VigilarPuntero();
}

// ---------------------------------------------------------------------------
// Tree and page list

NodeId frmPpal::nodoSeleccionado() const {
    const QModelIndexList sel = trvTareas_->selectionModel()->selectedIndexes();
    return sel.isEmpty() ? kNoNode : modeloArbol_->nodeAt(sel.first());
}

void frmPpal::seleccionarNodo(NodeId id) {
    QModelIndex i = modeloArbol_->indexOf(id);
    if (!i.isValid())
        return;
    seleccionandoPorCodigo_ = true;
    trvTareas_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    seleccionandoPorCodigo_ = false;
    ++turnoSeleccion_;
    seguirSeleccion(id, true);
}

// The page list and its box after the tree's selection moved to the node: a
// node the list shows as a row (a row clicked, an entry just made, moved or
// found) is selected there; any other folder is listed, any other page
// listed with its folder. A selection the user moved in the tree always
// lists the node as a click does.
void frmPpal::seguirSeleccion(NodeId id, bool porCodigo) {
    if (porCodigo && modeloLista_->rowOf(id) >= 0) {
        seleccionarFilaDe(id);
        return;
    }
    const TaskNode& n = tree_.node(id);
    if (n.isPage()) {
        listar(n.parent);
        seleccionarFilaDe(id);
    } else {
        listar(id);
    }
    if (!porCodigo)
        strNodoActual_ = q(n.key);
}

// The box shows the name of the listed folder, and only a change the user
// makes in it renames that folder.
void frmPpal::cajaSigueLista() {
    const NodeId carpeta = modeloLista_->carpeta();
    const QString nombre =
        carpeta != kNoNode && tree_.contains(carpeta) ? q(tree_.node(carpeta).text) : QString();
    if (txtDescrip_->text() == nombre)
        return;
    const bool antes = std::exchange(poniendoCaja_, true);
    txtDescrip_->setText(nombre);
    poniendoCaja_ = antes;
}

QString frmPpal::claveNodoSeleccionado() const {
    NodeId id = nodoSeleccionado();
    return id == kNoNode ? QString() : q(tree_.node(id).key);
}

void frmPpal::seleccionarNodo(const QString& clave) {
    seleccionarNodo(tree_.find(clave.toStdString()));
}

bool frmPpal::moverNodo(NodeId nodo, NodeId carpeta) {
    flgExpandTrv_ = false;
    const bool movido = tree_.move(nodo, carpeta);
    flgExpandTrv_ = true;
    return movido;
}

void frmPpal::ListarDetalles(const QString& clave) {
    listar(tree_.find(clave.toStdString()));
}

void frmPpal::listar(NodeId carpeta) {
    modeloLista_->setNombresEstado(nombresEstado_);
    modeloLista_->listar(carpeta);
}

void frmPpal::seleccionarFilaDe(NodeId id) {
    int row = modeloLista_->rowOf(id);
    if (row < 0)
        return;
    QModelIndex i = modeloLista_->index(row, 0);
    lsvTareas_->selectionModel()->setCurrentIndex(
        i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    lsvTareas_->scrollTo(i);
}

void frmPpal::clicNodo(NodeId id) {
    seguirSeleccion(id, false);
}

void frmPpal::CliquearNodo(const QString& clave) {
    NodeId id = tree_.find(clave.toStdString());
    if (id == kNoNode)
        return;
    seleccionarNodo(id);
    clicNodo(id);
}

void frmPpal::TildarRama(NodeId nodo, bool checked, int image) {
    tree_.tildarRama(nodo, checked, image);
}

void frmPpal::cambioCheck(NodeId id, bool checked) {
    checkEnEsteClic_ = true;
    seleccionarNodo(id);
    TildarRama(id, checked, checked ? IMG_PAGINA_MARCADA : IMG_PAGINA);
    seguirSeleccion(id, false);
}

void frmPpal::clicFila(const QModelIndex& index) {
    NodeId id = modeloLista_->nodeAt(index.row());
    if (id != kNoNode)
        seleccionarNodo(id);
}

void frmPpal::dobleClicLista(const QModelIndex&) {
    const QModelIndexList filas = lsvTareas_->selectionModel()->selectedRows();
    if (modeloLista_->rowCount() == 0 || filas.isEmpty())
        return;
    NodeId id = modeloLista_->nodeAt(lsvTareas_->currentIndex().row());
    if (id == kNoNode)
        id = modeloLista_->nodeAt(filas.first().row());
    seleccionarNodo(id);
    Editar();
}

void frmPpal::alExpandir(const QModelIndex& index) {
    NodeId id = modeloArbol_->nodeAt(index);
    if (id == kNoNode)
        return;
    if (cargando_)
        return;
    if (!tree_.node(id).expanded)
        tree_.setExpanded(id, true);
    if (flgExpandTrv_)
        ExpandTree(id);
}

void frmPpal::alContraer(const QModelIndex& index) {
    NodeId id = modeloArbol_->nodeAt(index);
    if (!cargando_ && id != kNoNode && tree_.node(id).expanded)
        tree_.setExpanded(id, false);
}

void frmPpal::ExpandTree(NodeId nodo) {
    if (nodo == kNoNode || !tree_.contains(nodo))
        return;
    if (!tree_.node(nodo).children.empty()) {
        const bool antes = flgExpandTrv_;
        flgExpandTrv_ = false;
        trvTareas_->setUpdatesEnabled(false);
        tree_.ordenarHijos(nodo);
        trvTareas_->setUpdatesEnabled(true);
        flgExpandTrv_ = antes;
    }
    mostrarNodo(nodo);
}

void frmPpal::mostrarNodo(NodeId nodo) {
    if (nodo == kNoNode || !tree_.contains(nodo))
        return;
    // Scrolling a node into view opens the folders above it.
    std::vector<NodeId> ancestros;
    for (NodeId p = tree_.node(nodo).parent; p != kNoNode; p = tree_.node(p).parent)
        ancestros.push_back(p);
    for (auto it = ancestros.rbegin(); it != ancestros.rend(); ++it)
        trvTareas_->expand(modeloArbol_->indexOf(*it));
    trvTareas_->scrollTo(modeloArbol_->indexOf(nodo));
}

void frmPpal::cambioTxtDescrip(const QString& texto) {
    const NodeId carpeta = modeloLista_->carpeta();
    if (poniendoCaja_ || carpeta == kNoNode || !tree_.contains(carpeta))
        return;
    const std::string nuevo = texto.toStdString();
    if (tree_.node(carpeta).text != nuevo)
        tree_.setText(carpeta, nuevo);
}

QString frmPpal::rutaCarpeta(NodeId id) const {
    QStringList partes;
    for (NodeId p = id; p != kNoNode; p = tree_.node(p).parent)
        partes.prepend(q(tree_.node(p).text));
    return partes.join(QLatin1Char('\\'));
}

// ---------------------------------------------------------------------------
// Mouse and keys

bool frmPpal::eventFilter(QObject* watched, QEvent* event) {
    const auto tipo = event->type();
    if (arrastre_ && arrastre_->filtrar(watched, event))
        return true;
    if (tipo == QEvent::KeyPress && (watched == trvTareas_ || watched == lsvTareas_))
        return teclaArbolOLista(static_cast<QKeyEvent*>(event));
    if (esPresion(event) && watched == trvTareas_->viewport())
        return presionArbol(static_cast<QMouseEvent*>(event));
    if (tipo == QEvent::MouseButtonRelease && watched == trvTareas_->viewport())
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (const NodeId id = nodoSeleccionado(); id != kNoNode)
                    seguirSeleccion(id, false);
            },
            Qt::QueuedConnection);
    if (esPresion(event) && watched == lsvTareas_->viewport())
        return presionLista(static_cast<QMouseEvent*>(event));
    if (watched == txtDescrip_ && tipo == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            lsvTareas_->setFocus();
            return true;
        }
    }
    if (watched == txtUrl_ && (tipo == QEvent::DragEnter || tipo == QEvent::DragMove)) {
        auto* d = static_cast<QDropEvent*>(event);
        if (d->mimeData()->hasText() || d->mimeData()->hasUrls()) {
            d->acceptProposedAction();
            return true;
        }
    }
    if (watched == txtUrl_ && tipo == QEvent::Drop)
        return soltarEnTxtUrl(static_cast<QDropEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

bool frmPpal::teclaArbolOLista(QKeyEvent* e) {
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                        Qt::MetaModifier);
    if (e->key() == Qt::Key_Delete) {
        Eliminar(true);
        return true;
    }
    if (e->key() != Qt::Key_Insert)
        return false;
    if (mods == Qt::NoModifier)
        Nueva(QStringLiteral("P"), QString());
    else if (mods == Qt::ShiftModifier)
        Nueva(QStringLiteral("C"), QString());
    else if (mods == Qt::ControlModifier)
        Editar();
    return true;
}

bool frmPpal::presionArbol(QMouseEvent* e) {
    checkEnEsteClic_ = false;
    QModelIndex i = trvTareas_->indexAt(e->position().toPoint());
    NodeId id = modeloArbol_->nodeAt(i);
    if (id == kNoNode) {
        strNodoActual_.clear();
        return false;
    }
    if (id == tree_.root()) {
        arrastre_->impedirArrastre();
        // No menu on the root, and a right press leaves the selection alone.
        return e->button() != Qt::LeftButton;
    }
    if (e->button() == Qt::LeftButton) {
        arrastre_->permitirArrastre(id);
        return false;
    }
    seleccionarNodo(id);
    strNodoActual_ = q(tree_.node(id).key);
    mostrarMenuArbol(id, e->globalPosition().toPoint());
    return true;
}

bool frmPpal::presionLista(QMouseEvent* e) {
    QModelIndex i = lsvTareas_->indexAt(e->position().toPoint());
    NodeId id = i.isValid() ? modeloLista_->nodeAt(i.row()) : kNoNode;
    if (e->button() == Qt::LeftButton) {
        if (id == kNoNode) {
            strNodoActual_.clear();
        } else {
            arrastre_->permitirArrastre(id);
        }
        return false;
    }
    if (id == kNoNode)
        return true;
    seleccionarFilaDe(id);
    seleccionarNodo(id);
    mostrarMenuLista(e->globalPosition().toPoint());
    return true;
}

void frmPpal::mostrarMenuArbol(NodeId id, const QPoint& global) {
    QMenu* m = menu_.mnuTrvTareas;
    auto* abrir = m->findChild<QAction*>(QStringLiteral("mnuLanzarUrl"));
    auto* sep = m->findChild<QAction*>(QStringLiteral("mnuSep4"));
    auto* editar = m->findChild<QAction*>(QStringLiteral("mnuEdición"));
    const bool pagina = tree_.node(id).isPage();
    if (abrir)
        abrir->setVisible(pagina);
    if (sep)
        sep->setVisible(pagina);
    m->setDefaultAction(pagina ? abrir : editar);
    m->popup(global);
}

void frmPpal::mostrarMenuLista(const QPoint& global) {
    QMenu* m = menu_.mnuLsvTareas;
    m->setDefaultAction(m->findChild<QAction*>(QStringLiteral("mnuEdición2")));
    m->popup(global);
}

void frmPpal::keyPressEvent(QKeyEvent* event) {
    // cmdIr is the window's default button: Enter presses it while it is enabled.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cmdIr_->isEnabled()) {
        cmdIr_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------
// Entries

void frmPpal::Nueva(const QString& tipo, const QString& nombre) {
    barra_->contraerSiExtendida();
    if (detalles_) {
        dialogos_.aviso(this, textos().campoMensaje(8, 0), textos().campoMensaje(8, 1));
        if (detalles_->isMinimized())
            detalles_->showNormal();
        return;
    }
    auto* d = new frmDetalles(servicios());
    d->setProperty(kPropiedadContextoAyuda, kAyudaPaginas);
    d->Accion = QStringLiteral("Alta");
    d->TipoACrear = tipo;
    d->cargar(nombre);
    d->CopiarArbol(true);
    detalles_ = d;
    d->show();
    d->activar();
}

void frmPpal::Editar() {
    NodeId id = nodoSeleccionado();
    if (id == kNoNode)
        return;
    if (detalles_) {
        dialogos_.aviso(this, textos().campoMensaje(2, 0), textos().campoMensaje(2, 1));
        if (detalles_->isMinimized())
            detalles_->showNormal();
        return;
    }
    const TaskNode& n = tree_.node(id);
    if (id == tree_.root()) {
        dialogos_.aviso(this, textos().campoMensaje(3, 0) + q(n.text), textos().campoMensaje(3, 1));
        return;
    }
    barra_->contraerSiExtendida();
    auto* d = new frmDetalles(servicios());
    d->setProperty(kPropiedadContextoAyuda, kAyudaPaginas);
    d->Accion = QStringLiteral("Edición");
    d->TipoACrear = q(n.key.substr(0, 1));
    d->ClaveSel = q(tree_.node(n.parent).key);
    d->ClaveActual = q(n.key);
    d->cargar(QString());
    d->CopiarArbol(false);
    d->llenarDesdeNodo(id, rutaCarpeta(n.parent));
    detalles_ = d;
    d->show();
    d->activar();
}

bool frmPpal::Eliminar(bool flgEmiteMsg) {
    // What an open details window holds is discarded.
    if (detalles_) {
        detalles_->close();
        delete detalles_.data();
    }
    NodeId id = nodoSeleccionado();
    if (id == kNoNode)
        return false;
    const TaskNode& n = tree_.node(id);
    if (flgEmiteMsg) {
        QStringList m;
        QString texto;
        if (n.isPage() || n.children.empty()) {
            m = textos().LeerMensaje(n.isPage() ? 4 : 5);
            texto = m.value(0) + q(n.text) + m.value(1);
        } else {
            m = textos().LeerMensaje(6);
            texto = m.value(0) + QLatin1Char('"') + q(n.text) + QLatin1Char('"') + m.value(1) +
                    QStringLiteral("\r\n\r\n") + m.value(2) + QStringLiteral("\r\n") + m.value(3) +
                    QStringLiteral("\r\n") + m.value(4);
        }
        if (dialogos_.mostrar(this, QMessageBox::Warning, texto, m.value(m.size() - 1),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    const bool raiz = id == tree_.root();
    tree_.remove(id);
    // The view selects a neighbour of the removed node; the list follows it.
    if (raiz) {
        NodeId r = tree_.addRoot(std::string(kClaveRaiz),
                                 textos().campoMensaje(109, 0).toStdString(), IMG_RAIZ);
        seleccionarNodo(r);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Opening pages

void frmPpal::SetHora_Tag(const QString& clave) {
    NodeId id = tree_.find(clave.toStdString());
    if (id == kNoNode)
        return;
    const QString ahora =
        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    tree_.setTag(id, tag::withLastVisit(tree_.node(id).tag, ahora.toStdString()));
}

void frmPpal::abrirPagina(NodeId id) {
    if (id == kNoNode || !tree_.node(id).isPage())
        return;
    SetHora_Tag(q(tree_.node(id).key));
    tree_.setImage(id, IMG_PAGINA_MARCADA);
    const std::string& t = tree_.node(id).tag;
    paginas_.abrir(this, q(std::string(tag::address(t))), tag::windowState(t));
}

void frmPpal::abrirDireccion(const QString& direccion, int digito) {
    paginas_.abrir(this, direccion, digito);
}

void frmPpal::pausaEntrePaginas() {
    EsperarSinEntrada(paginas_.pausaMs());
}

void frmPpal::abrirArchivo(const QString& archivo) {
    paginas_.abrir(this, archivo, 2);
}

void frmPpal::comandoMiniTB(int indice) {
    ventanas_->comandos().ClicMiniTB(indice, run_.claseNavegador, run_.dicOpciones("optExeJyC"));
}

void frmPpal::LanzarPorMenu() {
    if (!strNodoActual_.startsWith(QLatin1Char('P')))
        return;
    abrirPagina(tree_.find(strNodoActual_.toStdString()));
}

void frmPpal::AbrirPaginasMarcadas() {
    // A page whose window is still there is brought to the front, not
    // opened a second time; so many pages at once are asked for first.
    const std::vector<platform::WindowInfo> listadas = run_.windowSystem
                                                           ? run_.windowSystem->topLevelWindows()
                                                           : std::vector<platform::WindowInfo>{};
    std::vector<std::string> claves;
    std::vector<platform::WindowId> abiertas;
    for (NodeId id : tree_.collectionOrder()) {
        const TaskNode& n = tree_.node(id);
        if (!n.isPage() || !n.checked)
            continue;
        if (const auto v = ventanasDePaginas_.ventanaDe(n.key, listadas, run_.claseNavegador))
            abiertas.push_back(v);
        else
            claves.push_back(n.key);
    }
    if (claves.size() > kMaxPaginasSinPreguntar) {
        const Textos t = textos();
        if (dialogos_.mostrar(this, QMessageBox::Question,
                              t.campoMensaje(141, 0).arg(claves.size()), t.campoMensaje(141, 1),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    for (platform::WindowId v : abiertas) {
        if (run_.windowSystem->isMinimised(v))
            run_.windowSystem->sendSystemCommand(v, platform::SystemCommand::Restore);
        run_.windowSystem->bringToTop(v);
    }
    for (const std::string& clave : claves) {
        if (descargado_)
            return;
        NodeId id = tree_.find(clave);
        if (id == kNoNode)
            continue;
        SetHora_Tag(q(clave));
        const std::string& t = tree_.node(id).tag;
        paginas_.abrir(this, q(std::string(tag::address(t))), tag::windowState(t),
                       [this, guardia = QPointer<frmPpal>(this), clave](platform::WindowId v) {
                           if (!guardia || !run_.windowSystem)
                               return;
                           if (const auto w = run_.windowSystem->window(v))
                               ventanasDePaginas_.anotar(clave, *w);
                       });
        // The pause lets the browser come up; the window keeps painting but
        // takes no input meanwhile. A close meanwhile ends the run of pages.
        pausaEntrePaginas();
        if (descargado_)
            return;
    }
}

void frmPpal::clicIr() {
    paginas_.abrir(this, txtUrl_->text(), 2);
    txtUrl_->clear();
}

void frmPpal::clicBrowse() {
    const QString archivo = dialogos_.elegirArchivo(
        this, QStringLiteral("cdgBrowse"), filtrosQt(cdgBrowse_->property("filter").toString()),
        QStringLiteral("html"));
    if (archivo.isEmpty())
        return;
    txtUrl_->setText(archivo);
    clicIr();
}

bool frmPpal::soltarEnTxtUrl(QDropEvent* e) {
    const QMimeData* datos = e->mimeData();
    // A file list also answers as text in Qt; only real text is a link.
    if (datos->hasFormat(QStringLiteral("text/plain"))) {
        const QString texto = datos->text();
        txtUrl_->setText(texto);
        Nueva(QStringLiteral("P"), texto);
        barra_->contraerSiExtendida();
        e->acceptProposedAction();
        return true;
    }
    QString ultimo;
    for (const QUrl& u : datos->urls())
        if (u.isLocalFile())
            ultimo = u.toLocalFile();
    if (!ultimo.isEmpty()) {
        Nueva(QStringLiteral("P"), ultimo);
        e->acceptProposedAction();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Commands, timer and exit

void frmPpal::Submenues(const QString& clave) {
    // These commands bring up another window or the browser.
    static const QStringList contraen = {
        QStringLiteral("ExeAd"),         QStringLiteral("Preferencias"),
        QStringLiteral("KRBWeb"),        QStringLiteral("TVLWeb"),
        QStringLiteral("TVLWebFAQ"),     QStringLiteral("Actualizaciones"),
        QStringLiteral("NvosProductos"), QStringLiteral("Ayuda"),
        QStringLiteral("AcercaDe")};
    if (contraen.contains(clave))
        barra_->contraerSiExtendida();
    if (clave == u"NvaPagina") {
        Nueva(QStringLiteral("P"), QString());
    } else if (clave == u"NvaCarpeta") {
        Nueva(QStringLiteral("C"), QString());
    } else if (clave == u"Editar") {
        Editar();
    } else if (clave == u"Eliminar") {
        Eliminar(true);
    } else if (clave == u"Favoritos") {
        ImportarFavoritosIE(servicios());
    } else if (clave == u"Bookmarks") {
        ImportarBookmarks(servicios());
    } else if (clave == u"ExportarBookmarks") {
        ExportarBookmarks(servicios());
    } else if (clave == u"Idioma") {
        // The pass puts the caption of the folder-name box into it; that
        // renames nothing.
        const bool antes = std::exchange(poniendoCaja_, true);
        RecaptionarIdioma(run_);
        poniendoCaja_ = antes;
        raizSigueIdioma();
        aplicarDisponibilidad();
        refrescarTrasIdioma();
    } else if (clave == u"Ayuda") {
        MostrarAyuda(run_, paginas_);
    } else if (clave == u"Preferencias") {
        // F1 in it opens the help at the preferences.
        frmConfig::mostrar(run_, dialogos_, this)
            ->setProperty(kPropiedadContextoAyuda, kAyudaPreferencias);
    } else if (clave == u"AcercaDe") {
        MostrarAcercaDe(this, run_);
    } else {
        // The web commands; any unknown key does nothing.
        AbrirComandoWeb(this, run_, paginas_, clave);
    }
}

// The window commands the desktop cannot do: the list's buttons and menu,
// and the icons of the mini toolbar.
void frmPpal::aplicarDisponibilidad() {
    ventanas_->aplicarDisponibilidad();
    for (int i = 0; i < 10; ++i)
        if (const auto c = comandoDeIconoMiniTB(i))
            marcarDisponibilidad(findChild<QWidget*>(QStringLiteral("imgMiniTB(%1)").arg(i)),
                                 motivoNoDisponible(run_, run_.windowSystem, *c));
}

// After a language switch: the state names again, and the page list of the
// selected folder, or of the selected page's folder with its row selected.
void frmPpal::refrescarTrasIdioma() {
    nombresEstado_ = textos().LeerMensaje(102).mid(0, 3);
    NodeId id = nodoSeleccionado();
    if (id == kNoNode)
        return;
    const TaskNode& n = tree_.node(id);
    if (n.isFolder()) {
        listar(id);
    } else {
        listar(n.parent);
        seleccionarFilaDe(id);
    }
    mostrarNodo(id);
}

// The root follows the language only while its name is still one that a
// language gives it (caption 0038, message 109); a name the user gave it stays.
void frmPpal::raizSigueIdioma() {
    const NodeId raiz = tree_.root();
    if (raiz == kNoNode)
        return;
    const std::string& nombre = tree_.node(raiz).text;
    bool propio = false;
    for (const std::string& idioma : lang::listLanguages(run_.dataDir)) {
        const auto caption = lang::CaptionFile::load(run_.dataDir, idioma).lookup("0038");
        const auto mensaje = lang::LeerMensaje(run_.dataDir, idioma, 109);
        propio = propio || (caption.encontrado && caption.campo(0) == nombre) ||
                 (mensaje.encontrado && mensaje.campo(0) == nombre);
    }
    const auto nuevo = lang::CaptionFile::load(run_.dataDir, run_.idiomaActual).lookup("0038");
    if (propio && nuevo.encontrado && !nuevo.campo(0).empty())
        tree_.setText(raiz, nuevo.campo(0));
}

void frmPpal::ConfirmarSalida() {
    QString texto = textos().campoMensaje(7, 0);
    // Browser windows left hidden at exit stay hidden: the question says so.
    if (run_.dicOpciones("optFinHPag") == "1") {
        int ocultas = 0;
        for (const browser::FilaVentana& f : ventanas_->seguimiento().filas()) {
            const browser::EstadoOculta* e = ventanas_->seguimiento().estado(f.ventana);
            if (e && e->tvl)
                ++ocultas;
        }
        if (ocultas > 0)
            texto = textos().campoMensaje(140, 0).arg(ocultas) + QStringLiteral("\n\n") + texto;
    }
    if (dialogos_.pregunta(this, texto, textos().campoMensaje(7, 1)) == QMessageBox::Yes)
        close();
}

void frmPpal::tickTeclado(double t) {
    // The reveal key, the rebuilds of the browser-window list and, every
    // 20th rebuild, the save of a changed tree.
    ventanas_->tick(static_cast<float>(t));
}

void frmPpal::closeEvent(QCloseEvent* event) {
    // A close request from the window manager unloads without asking.
    if (!descargado_) {
        descargado_ = true;
        tmrTeclado_->stop();
        hide();
        // An open details window goes with the other windows, after the
        // layout file is written: the file keeps its previous place.
        if (alDescargar_)
            alDescargar_(*this);
        else
            GuardarTareas();
        if (detalles_)
            detalles_->close();
    }
    event->accept();
}

}  // namespace tarvelo
