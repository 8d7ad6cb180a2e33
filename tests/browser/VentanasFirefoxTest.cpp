// The main window with the real firefox-esr as the desktop's browser: three
// ticked pages opened from the tree are listed, commanded from the list and
// the mini toolbar, hidden with everything by hide-all and brought back by a
// real Ctrl+Shift+X.

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "app/FiltroX11.h"
#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/AperturaPaginas.h"
#include "browser/BrowserDisplay.h"
#include "browser/Navegador.h"
#include "browser/PaginaPrueba.h"
#include "browser/VentanasPpal.h"
#include "platform/x11/DesktopShell.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/DialogosDePrueba.h"
#include "support/ListaVentanas.h"
#include "support/RevelarTodo.h"
#include "support/TempDir.h"
#include "tree/Tag.h"
#include "tree/TaskStore.h"
#include "tree/frmDetalles.h"
#include "window/BarraPpal.h"

using namespace tarvelo;
using platform::WindowId;

namespace {

// Firefox starts slowly on a loaded machine; the list itself is rebuilt at
// once on every poll.
constexpr int kPlazoMs = 90000;

const char* const kTitulos[] = {"Tarvelo list one", "Tarvelo list two", "Tarvelo list three"};

}  // namespace

class VentanasFirefoxTest : public QObject {
    Q_OBJECT

    std::unique_ptr<VentanasX11DeQt> x11;
    platform::X11WindowSystem* ws = nullptr;
    std::unique_ptr<platform::DesktopShell> shell;
    std::unique_ptr<test::TempDir> dir;
    Ejecucion run;
    test::DialogosDePrueba dialogos;
    // The real launcher: the pages reach firefox-esr.
    AperturaPaginas paginas{run, dialogos};
    // The program's menu window, whose pop-ups the main window uses.
    std::unique_ptr<frmMenuPpal> menu;
    std::unique_ptr<frmPpal> ppal;
    std::set<pid_t> pids;

    VentanasPpal& v() { return *ppal->ventanas(); }
    QTreeWidget* lista() { return test::listaResultados(*ppal); }
    QAction* boton(const char* clave) { return test::botonVentanas(*ppal, clave); }
    // The listed window whose title begins with the text; 0 when none.
    WindowId listada(const char* titulo) {
        for (int i = 0; i < lista()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* f = lista()->topLevelItem(i);
            if (f->text(0).startsWith(QLatin1String(titulo)))
                return f->text(1).toUInt();
        }
        return 0;
    }
    QTreeWidgetItem* filaDe(WindowId id) { return test::filaDeVentana(*ppal, id); }
    // Polls, letting the window work and rebuilding the list each time.
    bool hasta(const std::function<bool()>& cond, int plazoMs = kPlazoMs) {
        const QDeadlineTimer limite(plazoMs);
        while (!limite.hasExpired()) {
            QCoreApplication::processEvents();
            v().ActualizarResultados();
            if (cond())
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // The browser window nearest the top that is shown and not minimised.
    WindowId frenteVisible() {
        for (const auto& w : ws->topLevelWindows())
            if (w.className == run.claseNavegador && w.visible && !w.minimised)
                return w.id;
        return 0;
    }

    // What a click on an icon of the title strip's mini toolbar does (the
    // clicks themselves are the bar's own test).
    void clicMiniTB(int indice) { ppal->barra()->clicMiniTB(indice); }

  private slots:
    void initTestCase() {
        test::prepareFirefoxProfile();
        test::makeDefaultBrowser("firefox-esr.desktop");
        x11 = std::make_unique<VentanasX11DeQt>(0);
        ws = x11->get();
        QVERIFY(ws);
        shell = std::make_unique<platform::DesktopShell>();
        dir = std::make_unique<test::TempDir>();
        run.dataDir = dir->path();
        run.windowSystem = ws;
        run.shell = shell.get();
        run.dicOpciones.set("optIniPag", "0");
        run.dicOpciones.set("optHPag", "2");
        run.dicOpciones.set("optExeJyC", "0");
        dialogos.limpiar();

        // The browser as start-up finds it.
        run.rutaNavegador = browser::ObtenerNavegador(*shell);
        QVERIFY2(!run.rutaNavegador.empty(), "firefox-esr is the default for HTML");
        const auto prueba = browser::rutaPaginaPrueba(dir->path());
        QVERIFY(browser::CrearPaginaPruebaConReintentos(prueba));
        run.claseNavegador = browser::ObtenerClaseNavegador(*shell, *ws, run.rutaNavegador, prueba);
        QCOMPARE(QString::fromStdString(run.claseNavegador), QStringLiteral("firefox-esr"));

        // Three ticked pages under the root.
        TaskTree t;
        const NodeId raiz = t.addRoot("CR", "Pages", IMG_RAIZ);
        int n = 2;
        for (const char* titulo : kTitulos) {
            const auto pagina = dir->write(std::string(titulo) + ".html",
                                           std::string("<html><head><title>") + titulo +
                                               "</title></head><body>" + titulo + "</body></html>");
            const NodeId p =
                t.addChild(raiz, "P" + std::to_string(n++), titulo, IMG_PAGINA_MARCADA);
            t.setTag(p, pagina.string() + "|||||0");
            t.setChecked(p, true);
        }
        t.setTag(raiz, "|||||2");
        dir->write("Tareas.mwl", encodeTareas(t).value());

        menu = std::make_unique<frmMenuPpal>(run, dialogos);

        ppal = std::make_unique<frmPpal>(run, dialogos, paginas, *menu);
        ppal->Cargar();
        ppal->show();
        QVERIFY(QTest::qWaitForWindowExposed(ppal.get()));
    }

    void cleanupTestCase() {
        if (!ws)
            return;
        ws->grabRevealKey(false);
        for (const auto& w : ws->topLevelWindows())
            if (w.className == run.claseNavegador)
                pids.insert(static_cast<pid_t>(w.pid));
        ppal.reset();
        run.windowSystem = nullptr;
        run.shell = nullptr;
        test::endFirefox(pids);
    }

    void tickedPagesAreListedAndCommanded() {
        ppal->AbrirPaginasMarcadas();
        WindowId w[3] = {};
        QVERIFY2(hasta([&] {
                     for (int i = 0; i < 3; ++i)
                         w[i] = listada(kTitulos[i]);
                     return w[0] && w[1] && w[2];
                 }),
                 "the three pages are listed with their titles");
        QVERIFY(w[0] != w[1] && w[1] != w[2] && w[0] != w[2]);

        // From the list: the selected window only.
        lista()->clearSelection();
        filaDe(w[0])->setSelected(true);
        boton("Minimizar")->trigger();
        QVERIFY(hasta([&] { return ws->isMinimised(w[0]); }));
        QVERIFY(!ws->isMinimised(w[1]) && !ws->isMinimised(w[2]));
        boton("Restaurar")->trigger();
        QVERIFY(hasta([&] { return !ws->isMinimised(w[0]); }));
        boton("Ocultar")->trigger();
        QVERIFY(hasta([&] { return !ws->isVisible(w[0]); }));
        QVERIFY(filaDe(w[0]));
        QVERIFY(ws->isVisible(w[1]) && ws->isVisible(w[2]));
        boton("Mostrar")->trigger();
        QVERIFY(hasta([&] { return ws->isVisible(w[0]); }));
    }

    void miniToolbarMinimisesTheFrontWindowAndRaisesTheNext() {
        // A known window in front, once the manager has settled the stacking.
        const WindowId frente = listada(kTitulos[1]);
        QVERIFY(frente);
        ws->bringToTop(frente);
        QVERIFY(hasta([&] { return ws->findWindow(run.claseNavegador, std::nullopt) == frente; }));
        const int fila = lista()->indexOfTopLevelItem(filaDe(frente));
        const WindowId siguiente =
            lista()->topLevelItem((fila + 1) % lista()->topLevelItemCount())->text(1).toUInt();
        clicMiniTB(5);
        QVERIFY(hasta([&] { return ws->isMinimised(frente); }));
        QVERIFY(hasta([&] { return frenteVisible() == siguiente; }));
        ws->sendSystemCommand(frente, platform::SystemCommand::Restore);
        QVERIFY(hasta([&] { return !ws->isMinimised(frente); }));
    }

    void hideAllTakesTarveloAlongAndTheRevealKeyBringsAllBack() {
        std::vector<WindowId> todas;
        for (const char* titulo : kTitulos)
            todas.push_back(listada(titulo));
        clicMiniTB(2);
        QVERIFY(!ppal->isVisible());
        QVERIFY(hasta([&] {
            return std::none_of(todas.begin(), todas.end(),
                                [&](WindowId id) { return ws->isVisible(id); });
        }));

        QVERIFY(test::revelarTodoConTecla(*ppal, 30000));
        QVERIFY(hasta([&] {
            return std::all_of(todas.begin(), todas.end(),
                               [&](WindowId id) { return ws->isVisible(id); });
        }));
    }
};

QTEST_MAIN(VentanasFirefoxTest)
#include "VentanasFirefoxTest.moc"
