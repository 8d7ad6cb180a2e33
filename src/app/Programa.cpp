#include "app/Programa.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QSocketNotifier>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <iostream>

#include "app/Comandos.h"
#include "app/ComandosWeb.h"
#include "app/FiltroX11.h"
#include "app/Sesion.h"
#include "app/frmMenuPpal.h"
#include "app/frmMsgCierre.h"
#include "app/frmPpal.h"
#include "app/frmSplash.h"
#include "browser/AperturaPaginas.h"
#include "browser/Disponibilidad.h"
#include "browser/Navegador.h"
#include "browser/PaginaPrueba.h"
#include "browser/VentanasPpal.h"
#include "common/DataDir.h"
#include "lang/Languages.h"
#include "lang/Textos.h"
#include "lang/TraduccionQt.h"
#include "platform/DesktopSession.h"
#include "platform/InstanceLock.h"
#include "platform/wayland/WaylandSession.h"
#include "platform/x11/DesktopShell.h"
#include "platform/x11/X11WindowSystem.h"
#include "programs/ExeIniciales.h"
#include "programs/frmExeIniciales.h"
#include "settings/Layout.h"
#include "settings/Opciones.h"
#include "tree/frmDetalles.h"
#include "window/DialogChrome.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

QString titulo() {
    return QString::fromLatin1(kTituloPpal);
}

// Lets pending window messages run until the window is on screen and
// painted, for a moment at most.
void pintar(QWidget* w) {
    QCoreApplication::processEvents();
    const QDeadlineTimer limite(1000);
    while (w->windowHandle() && !w->windowHandle()->isExposed() && !limite.hasExpired())
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A pause that keeps the windows painted but takes no input; a request to
// end the program ends it early.
void esperarPintando(std::chrono::milliseconds ms, const std::function<bool()>& cancelada = {}) {
    QEventLoop loop;
    // Precise: a long pause must not end early.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QTimer sondeo;
    if (cancelada) {
        QObject::connect(&sondeo, &QTimer::timeout, &loop, [&] {
            if (cancelada())
                loop.quit();
        });
        sondeo.start(100);
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// F1 opens the help at the context of the control that has the focus.
class FiltroAyuda : public QObject {
  public:
    explicit FiltroAyuda(std::function<void(QWidget*, int)> ayuda) : ayuda_(std::move(ayuda)) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1)
            return false;
        // The control the key went to tells the window it was pressed in.
        auto* w = qobject_cast<QWidget*>(o);
        ayuda_(QApplication::activeWindow(), contextoAyudaDe(w ? w : QApplication::focusWidget()));
        return true;
    }

  private:
    std::function<void(QWidget*, int)> ayuda_;
};

// Calls back each time the watched window shows.
class FiltroMostrar : public QObject {
  public:
    explicit FiltroMostrar(std::function<void()> alMostrar) : alMostrar_(std::move(alMostrar)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show)
            alMostrar_();
        return false;
    }

  private:
    std::function<void()> alMostrar_;
};

int pantallaDe(const QByteArray& display) {
    const int colon = display.lastIndexOf(':');
    const int dot = display.lastIndexOf('.');
    return dot > colon ? display.mid(dot + 1).toInt() : 0;
}

}  // namespace

Programa::Programa(Dialogos& dialogos, FabricaPaginas fabrica) : dialogos_(dialogos) {
    elegirSistemaVentanas();
    shell_ = std::make_unique<platform::DesktopShell>();
    run_.shell = shell_.get();
    paginas_ =
        fabrica ? fabrica(run_, dialogos_) : std::make_unique<AperturaPaginas>(run_, dialogos_);
    filtroAyuda_ = std::make_unique<FiltroAyuda>(
        [this](QWidget*, int contexto) { MostrarAyuda(run_, *paginas_, contexto); });
    qApp->installEventFilter(filtroAyuda_.get());
}

// The session's window system, chosen as tarvelo-cli chooses it. Tarvelo's
// own windows are X11 windows (under Xwayland in a Wayland session, where
// that keeps the main window on top); in a Wayland session the other windows,
// the X11 ones included, are listed and commanded only through the
// compositor, so that none is listed twice.
void Programa::elegirSistemaVentanas() {
    x11_ = std::make_unique<VentanasX11DeQt>(pantallaDe(qgetenv("DISPLAY")));
    run_.ventanasPropias = x11_->get();
    windows_ = x11_->get();
    const platform::SessionFacts facts = platform::gatherSessionFacts();
    const platform::DesktopKind kind = platform::chooseDesktop(facts);
    if (kind != platform::DesktopKind::X11 && kind != platform::DesktopKind::None) {
        std::string why;
        compositor_ = platform::openCompositorWindowSystem(kind, facts, why);
        if (compositor_) {
            windows_ = compositor_.get();
            // Its events are read from the event loop; what they say is
            // asked for at each listing.
            for (int fd : compositor_->eventDescriptors()) {
                auto* n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
                connect(n, &QSocketNotifier::activated, this,
                        [this] { compositor_->dispatchEvents(); });
            }
        } else {
            std::cerr << "tarvelo: " << why << "\n";
            waylandSinVentanas_ = true;
        }
    }
    run_.windowSystem = windows_;
}

Programa::~Programa() {
    delete ppal_;
    delete splash_;
    delete menu_;
}

bool Programa::prepararDirectorio() {
    run_.dataDir = defaultDataDirectory();
    const std::string error = ensureDataDirectory(run_.dataDir);
    if (error.empty())
        return true;
    dialogos_.critico(
        nullptr,
        QStringLiteral("Tarvelo cannot use its data folder %1:\n%2")
            .arg(QString::fromStdString(run_.dataDir.string()), QString::fromStdString(error)),
        titulo());
    return false;
}

bool Programa::esPrimeraInstancia() {
    lock_ = std::make_unique<platform::InstanceLock>(run_.dataDir);
    switch (lock_->tryAcquire()) {
        case platform::InstanceLock::Result::Acquired:
            return true;
        case platform::InstanceLock::Result::HeldByAnother:
            return false;
        case platform::InstanceLock::Result::Failed:
            // Without a lock a second start cannot be told apart; run anyway.
            std::cerr << "tarvelo: " << lock_->error() << "\n";
            return true;
    }
    return true;
}

void Programa::atenderOtraInstancia() {
    // The first instance's main window is an X11 window like ours.
    if (platform::WindowSystem* propias = run_.ventanasPropias) {
        const auto id = propias->findWindow(kClaseVentanas, std::string_view(kTituloPpal));
        const auto info = id ? propias->window(id) : std::nullopt;
        // A visible first instance comes forward, restored when minimised.
        if (info && info->visible) {
            if (info->minimised)
                propias->sendSystemCommand(id, platform::SystemCommand::Restore);
            propias->bringToTop(id);
            // The requests reach the server before this process ends.
            propias->topLevelWindows();
            return;
        }
    }
    dialogos_.aviso(nullptr,
                    QStringLiteral("A previous instance of the application is running in "
                                   "invisible mode"),
                    titulo());
}

void Programa::borrarPaginaPrueba() {
    browser::BorrarPaginaPrueba(browser::rutaPaginaPrueba(run_.dataDir));
}

void Programa::fijarWebBase() {
    run_.strWebBase = std::string(kWebBase);
}

void Programa::leerIni() {
    const settings::IniReadResult r = settings::LeerIni(run_.dataDir);
    // A language whose files are gone gives way to a complete one.
    const lang::StartLanguage idioma = lang::startLanguage(run_.dataDir, r.layout.idiomaActual);
    run_.idiomaActual = idioma.idioma;
    lang::traducirQt(run_.idiomaActual);
    if (!idioma.problem.empty())
        std::cerr << "tarvelo: " << idioma.problem << "\n";
    run_.posVentanas = r.layout.posVentanas;
    for (const std::string& p : r.problems)
        std::cerr << "tarvelo: Tvl.ini: " << p << "\n";
}

void Programa::cargarMenu() {
    menu_ = new frmMenuPpal(run_, dialogos_);
    menu_->cargarIdiomas(lang::listLanguages(run_.dataDir));
    menu_->TildarMenuInicial();
    connect(menu_, &frmMenuPpal::submenu, this, &Programa::submenu);
}

void Programa::mostrarSplash() {
    splash_ = new frmSplash(run_);
    splash_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    splash_->show();
    pintar(splash_);
}

void Programa::crearPaginaPrueba() {
    browser::CrearPaginaPruebaConReintentos(browser::rutaPaginaPrueba(run_.dataDir));
}

bool Programa::obtenerNavegador() {
    run_.rutaNavegador = browser::ObtenerNavegador(*shell_);
    return !run_.rutaNavegador.empty();
}

void Programa::sinNavegador() {
    delete menu_;
    delete splash_;
    dialogos_.critico(nullptr, Textos(run_).LeerMensaje(114).value(0), titulo());
    borrarPaginaPrueba();
}

void Programa::obtenerClaseNavegador() {
    if (!windows_)
        return;
    try {
        browser::Espera espera{[] { return std::chrono::steady_clock::now(); },
                               [](std::chrono::milliseconds ms) { esperarPintando(ms); },
                               [this] { return finPedido(); }};
        run_.claseNavegador =
            browser::ObtenerClaseNavegador(*shell_, *windows_, run_.rutaNavegador,
                                           browser::rutaPaginaPrueba(run_.dataDir), espera);
    } catch (...) {
        run_.claseNavegador.clear();
    }
}

bool Programa::finPedido() {
    if (!finPedido_ && senal_ && senal_())
        finPedido_ = true;
    return finPedido_;
}

void Programa::pedirFin() {
    finPedido_ = true;
    // Before the main window is up, start-up sees the request between its steps.
    if (ppal_)
        ppal_->close();
}

void Programa::abandonar() {
    if (ppal_) {
        ppal_->close();
        return;
    }
    delete menu_;
    delete splash_;
    borrarPaginaPrueba();
}

void Programa::leerCfg() {
    settings::CfgReadResult r = settings::LeerCfg(run_.dataDir);
    run_.dicOpciones = std::move(r.opciones);
    for (const std::string& p : r.problems)
        std::cerr << "tarvelo: Cfg.mwl: " << p << "\n";
}

ExeIniciales& Programa::exeIniciales() {
    if (!exe_)
        exe_ = std::make_unique<ExeIniciales>(run_, dialogos_);
    return *exe_;
}

void Programa::abrirExeIniciales() {
    ExeIniciales& exe = exeIniciales();
    // The table is read as the window's silent load and unload would.
    exe.cargar(splash_);
    int n = 0;
    if (run_.dicOpciones("optIniExe") == "1")
        n = exe.AbrirExeIniciales(splash_);
    QCoreApplication::processEvents();
    exe.descargar(splash_);
    // The programs get time to open their windows before the main window shows.
    if (n != 0)
        esperarPintando(std::chrono::milliseconds(n * 2000), [this] { return finPedido(); });
}

void Programa::cargarPpal() {
    // The browser windows an earlier run of the session left hidden are
    // listed again, and those hidden now are kept for a later run.
    // (Under sway the windows it hid keep a mark of sway's, see the backend.)
    if (platform::X11WindowSystem* x11 = compositor_ ? nullptr : x11_->get())
        x11->keepHiddenWindowsIn(sessionFile("hidden-windows", qgetenv("DISPLAY").toStdString()),
                                 true);
    ppal_ = new frmPpal(run_, dialogos_, *paginas_, *menu_,
                        [this] { return exe_ ? exe_->procesos() : std::vector<std::uint32_t>{}; });
    ppal_->setAlDescargar([this](frmPpal& p) { descargar(p); });
    // Where F1 opens the help for the main window's lists.
    const std::pair<const char*, int> contextos[] = {
        {"trvTareas", kAyudaPaginas},  {"lsvTareas", kAyudaPaginas},
        {"txtDescrip", kAyudaPaginas}, {"txtUrl", kAyudaPaginas},
        {"tlbWndSel", kAyudaVentanas}, {"lsvResultados", kAyudaVentanas}};
    for (const auto& c : contextos)
        if (auto* w = ppal_->findChild<QWidget*>(QLatin1String(c.first)))
            w->setProperty(kPropiedadContextoAyuda, c.second);
    ppal_->Cargar();
    delete splash_;
    if (finPedido())
        return;
    ppal_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ppal_->show();
    ppal_->raise();
    ppal_->activateWindow();
    QTimer::singleShot(0, ppal_, [this] { avisarEscritorio(); });
    if (compositor_)
        mantenerPpalEncima();
}

// Under a compositor the main window (an X11 window) may need more than its
// own request to stay above (sway tiles it): asked each time it shows, since
// hide-all takes it off the screen and the compositor forgets it, and
// retried while the compositor has not taken the window in yet.
void Programa::mantenerPpalEncima() {
    auto* intentos = new QTimer(ppal_);
    intentos->setInterval(200);
    auto restantes = std::make_shared<int>(0);
    connect(intentos, &QTimer::timeout, ppal_, [this, intentos, restantes] {
        if (!ppal_ || !ppal_->isVisible() || --*restantes < 0 ||
            compositor_->keepOwnWindowAbove(
                static_cast<std::uint32_t>(QCoreApplication::applicationPid()),
                ppal_->windowTitle().toStdString()))
            intentos->stop();
    });
    alMostrarPpal_.reset(new FiltroMostrar([intentos, restantes] {
        *restantes = 50;
        intentos->start();
    }));
    ppal_->installEventFilter(alMostrarPpal_.get());
    *restantes = 50;
    intentos->start();
}

// Said once, when the program is up: what this desktop does not let Tarvelo
// do with other programs' windows.
void Programa::avisarEscritorio() {
    if (!ppal_)
        return;
    if (waylandSinVentanas_ || (esSesionWayland() && !compositor_)) {
        // Pages open, but the session's browser windows are out of reach.
        const auto aviso = Textos(run_).LeerMensaje(106);
        dialogos_.informacion(ppal_, aviso.value(0), aviso.value(1));
        return;
    }
    if (!windows_)
        return;
    const QString aviso = avisoCapacidades(run_, *windows_);
    if (!aviso.isEmpty())
        dialogos_.informacion(ppal_, aviso, Textos(run_).campoMensaje(225, 1));
}

frmMenuPpal* Programa::menu() const {
    return menu_;
}

frmPpal* Programa::ppal() const {
    return ppal_;
}

void Programa::submenu(const QString& key) {
    if (key == u"ExeAd") {
        mostrarExeIniciales();
        return;
    }
    // Every other command goes to the main window's dispatcher.
    if (ppal_)
        ppal_->Submenues(key);
}

void Programa::mostrarExeIniciales() {
    if (!ppal_)
        return;
    ppal_->barra()->contraerSiExtendida();
    frmExeIniciales* w = frmExeIniciales::mostrar(exeIniciales(), run_, dialogos_,
                                                  menu_ ? menu_->mnuExeIniciales : nullptr, ppal_);
    // F1 in it opens the help at the additional programs.
    w->setProperty(kPropiedadContextoAyuda, kAyudaProgramas);
}

void Programa::descargar(frmPpal& ppal) {
    ppal.hide();
    auto* cierre = new frmMsgCierre(run_);
    cierre->show();
    pintar(cierre);

    run_.posVentanas[POS_PPAL] = {twips::deY(ppal.y()), twips::deX(ppal.x())};
    const SaveResult ini =
        settings::GuardarIni(run_.dataDir, settings::Layout{run_.idiomaActual, run_.posVentanas});
    if (!ini.ok)
        dialogos_.critico(cierre, QStringLiteral("Tvl.ini: ") + QString::fromStdString(ini.error),
                          titulo());
    ppal.GuardarTareas();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (run_.dicOpciones("optFinExe") == "1") {
        // As the programs' window would, loaded to close them: the list is
        // written at its unload.
        ExeIniciales& exe = exeIniciales();
        exe.cargar(cierre);
        exe.CerrarExeFin(cierre->errores());
        exe.descargar(cierre);
    }
    ppal.ventanas()->CerrarAlSalir(run_.dicOpciones("optFinPag"), run_.dicOpciones("optFinHPag"));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Every other window, the hidden menu window included, then the notice.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == cierre || w == &ppal || w->inherits("QMenu") || w == menu_)
            continue;
        if (!w->objectName().isEmpty())
            w->close();
    }
    delete menu_;
    delete cierre;

    borrarPaginaPrueba();
    RestaurarProcVentana(&ppal);
}

}  // namespace tarvelo
