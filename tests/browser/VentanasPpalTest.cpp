// The browser-window list of the main window against real windows of the
// test client on the test display: the rows, the toolbar and keys, hide-all
// with the reveal key pressed for real, and the windows at exit.

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "app/FiltroX11.h"
#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/SeguimientoVentanas.h"
#include "browser/VentanasPpal.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/AperturaRegistrada.h"
#include "support/ClicDerecho.h"
#include "support/DialogosDePrueba.h"
#include "support/ListaVentanas.h"
#include "support/RevelarTodo.h"
#include "support/TempDir.h"
#include "support/TestClient.h"
#include "tree/frmDetalles.h"

using namespace tarvelo;
using platform::WindowId;

namespace {

// Used as the class of the client's browser-like windows and set as the browser class in init, so
// only those windows are listed.
constexpr const char* kClase = "TvlListaPrueba";

}  // namespace

class VentanasPpalTest : public QObject {
    Q_OBJECT

    std::unique_ptr<VentanasX11DeQt> x11;
    platform::X11WindowSystem* ws = nullptr;
    std::unique_ptr<test::TempDir> dir;
    Ejecucion run;
    test::DialogosDePrueba dialogos;
    test::AperturaRegistrada paginas{run, dialogos};
    // The program's menu window, whose pop-ups the main window uses.
    std::unique_ptr<frmMenuPpal> menu;
    std::unique_ptr<frmPpal> ppal;
    std::unique_ptr<test::TestClient> cliente;

    VentanasPpal& v() { return *ppal->ventanas(); }
    QTreeWidget* lista() { return test::listaResultados(*ppal); }
    QAction* boton(const char* clave) { return test::botonVentanas(*ppal, clave); }
    QTreeWidgetItem* filaDe(WindowId id) { return test::filaDeVentana(*ppal, id); }
    // A row counts as dimmed when its first column's foreground equals the palette's disabled text
    // brush. It is false for a window that has no row.
    bool atenuada(WindowId id) {
        QTreeWidgetItem* f = filaDe(id);
        return f &&
               f->foreground(0) == lista()->palette().brush(QPalette::Disabled, QPalette::Text);
    }
    // The window must be listed, since its row is used without a check.
    void soloSeleccionada(WindowId id) {
        lista()->clearSelection();
        filaDe(id)->setSelected(true);
    }

    // Rebuilds the list until the condition holds, for ten seconds at most.
    bool reconstruirHasta(const std::function<bool()>& cond) {
        // Allows at most 10 s. Each pass handles pending events and rebuilds the list before
        // checking the condition, then waits 50 ms.
        const QDeadlineTimer limite(10000);
        while (!limite.hasExpired()) {
            QCoreApplication::processEvents();
            v().ActualizarResultados();
            if (cond())
                return true;
            QTest::qWait(50);
        }
        return false;
    }

  private slots:
    void initTestCase() {
        x11 = std::make_unique<VentanasX11DeQt>(0);
        ws = x11->get();
        QVERIFY(ws);
    }

    // Detaches the window system from the run state once all test functions have finished.
    void cleanupTestCase() { run.windowSystem = nullptr; }

    // Runs before each test function and gives it a fresh data folder, options, menu window, main
    // window and test client.
    void init() {
        dir = std::make_unique<test::TempDir>();
        run.dataDir = dir->path();
        run.windowSystem = ws;
        run.claseNavegador = kClase;
        run.dicOpciones.set("optHPag", "2");
        run.dicOpciones.set("optExeJyC", "0");
        dialogos.limpiar();
        menu = std::make_unique<frmMenuPpal>(run, dialogos);
        ppal = std::make_unique<frmPpal>(run, dialogos, paginas, *menu);
        cliente = std::make_unique<test::TestClient>(test::TestClient::Options{true});
    }

    // Releases the reveal key grab first, then destroys the main window before the client and its
    // windows.
    void cleanup() {
        ws->grabRevealKey(false);
        ppal.reset();
        cliente.reset();
        dir.reset();
    }

    void listShowsWindowsAndTheButtonsCommandTheSelection() {
        const WindowId a = cliente->open("a", kClase, "Page A");
        const WindowId b = cliente->open("b", kClase, "Page B");
        const WindowId otra = cliente->open("c", "OtraClase", "Not a browser");
        QVERIFY(a && b && otra);
        QVERIFY(reconstruirHasta([&] { return filaDe(a) && filaDe(b); }));
        // Only the two windows of the browser class are listed; the other client window is not.
        QCOMPARE(lista()->topLevelItemCount(), 2);
        QVERIFY(!filaDe(otra));
        QCOMPARE(filaDe(a)->text(0), QStringLiteral("Page A"));
        // The pop-up on a right click, and at once again (a double click to Qt).
        for (bool segundo : {false, true}) {
            // The second pass clicks again at once, which Qt treats as a double click, and the
            // menu must still appear.
            test::clicDerecho(lista(), lista()->indexFromItem(filaDe(a)), segundo);
            QTRY_VERIFY_WITH_TIMEOUT(menu->mnuLsvResultados->isVisible(), 5000);
            // Hidden after each pass, so the second check cannot be satisfied by the first pop-up.
            menu->mnuLsvResultados->hide();
        }
        QVERIFY(!filaDe(a)->icon(0).isNull());
        QVERIFY(!atenuada(a));

        // Hidden through the toolbar: listed dimmed, still selected.
        soloSeleccionada(a);
        boton("Ocultar")->trigger();
        QVERIFY(reconstruirHasta([&] { return atenuada(a); }));
        QVERIFY(!ws->isVisible(a));
        // Hiding keeps the row selected, and the unselected window b is left untouched.
        QVERIFY(filaDe(a)->isSelected());
        QVERIFY(!filaDe(b)->isSelected());
        QVERIFY(ws->isVisible(b));
        boton("Mostrar")->trigger();
        QVERIFY(reconstruirHasta([&] { return filaDe(a) && !atenuada(a); }));
        QVERIFY(ws->isVisible(a));

        // Ctrl+A then Delete asks every listed window to close.
        lista()->setFocus();
        // Ctrl+A selects every row before Delete, so the close request reaches every listed
        // window.
        QTest::keyClick(lista(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(filaDe(a)->isSelected() && filaDe(b)->isSelected());
        QTest::keyClick(lista(), Qt::Key_Delete);
        QVERIFY(reconstruirHasta([&] { return lista()->topLevelItemCount() == 0; }));
        // The window of the other class survives the delete.
        QVERIFY(ws->window(otra).has_value());
    }

    void hideAllHidesEverythingUntilTheRevealKey() {
        const WindowId a = cliente->open("a", kClase, "Page A");
        QVERIFY(a);
        // The main window is shown first so the check after hide-all can see it disappear.
        ppal->show();
        QVERIFY(QTest::qWaitForWindowExposed(ppal.get()));
        QVERIFY(reconstruirHasta([&] { return filaDe(a) != nullptr; }));

        v().JyC();
        // The main window is hidden as soon as JyC returns. The browser window may take longer,
        // hence the timed wait after.
        QVERIFY(!ppal->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!ws->isVisible(a), 10000);

        // Holds the reveal key for real and waits up to 10 s for the main window to come back.
        QVERIFY(test::revelarTodoConTecla(*ppal, 10000));
        QTRY_VERIFY_WITH_TIMEOUT(ws->isVisible(a), 10000);
    }

    // Windows hidden outside Tarvelo are told of in a box; the timer ticks on
    // while it is open and raises no second box over it.
    void hiddenWindowsAreToldOfOneBoxAtATime() {
        const WindowId a = cliente->open("a", kClase, "Page A");
        QVERIFY(a);
        QVERIFY(reconstruirHasta([&] { return filaDe(a) != nullptr; }));
        WindowId c = 0;
        std::size_t cajasDentro = 0;
        // Runs while a box is shown. The guard on c makes it act only during the first box: it
        // opens and hides window c, then rebuilds more often than a hidden window needs to be told
        // of.
        dialogos.mientrasMuestra = [&] {
            if (c)
                return;
            c = cliente->open("c", kClase, "Page C");
            QVERIFY(c);
            ws->setHidden(c, true);
            QVERIFY(QTest::qWaitFor([&] { return !ws->isVisible(c); }, 10000));
            // More rebuilds than a hidden window needs to be told of.
            for (int i = 0; i < 2 * (browser::SeguimientoVentanas::UMBRAL_OCULTAS + 2); ++i) {
                v().ActualizarResultados();
                QCoreApplication::processEvents();
            }
            // Records how many boxes existed from inside the first one.
            cajasDentro = dialogos.cajas.size();
        };
        ws->setHidden(a, true);
        QVERIFY(reconstruirHasta([&] { return !dialogos.cajas.empty(); }));
        // No second box was raised over the first, though c was hidden long enough to be reported.
        QCOMPARE(cajasDentro, std::size_t(1));
        // Once the box is closed, the window hidden meanwhile gets its own.
        QVERIFY(reconstruirHasta([&] { return dialogos.cajas.size() == 2; }));
        dialogos.mientrasMuestra = nullptr;
        // Both boxes have the same text, so each reports a single window.
        QCOMPARE(dialogos.cajas.front().text, dialogos.cajas.back().text);  // one window each
    }

    // Each row gives the two exit options, whether the visible window remains, and the expected
    // outcome for the hidden one.
    void exitClosesOrShowsWindowsAsTheOptionsSay_data() {
        QTest::addColumn<QString>("finPag");
        QTest::addColumn<QString>("finHPag");
        QTest::addColumn<bool>("visibleQueda");
        QTest::addColumn<int>("oculta");  // 0 closed, 1 left hidden, 2 shown
        QTest::newRow("close all") << "1"
                                   << "0" << false << 0;
        QTest::newRow("visible closed, hidden kept") << "1"
                                                     << "1" << false << 1;
        QTest::newRow("hidden shown") << "0"
                                      << "2" << true << 2;
        QTest::newRow("all kept") << "0"
                                  << "1" << true << 1;
    }

    void exitClosesOrShowsWindowsAsTheOptionsSay() {
        QFETCH(QString, finPag);
        QFETCH(QString, finHPag);
        QFETCH(bool, visibleQueda);
        QFETCH(int, oculta);
        const WindowId vis = cliente->open("v", kClase, "Visible");
        const WindowId hid = cliente->open("h", kClase, "Hidden");
        QVERIFY(vis && hid);
        QVERIFY(reconstruirHasta([&] { return filaDe(vis) && filaDe(hid); }));
        soloSeleccionada(hid);
        boton("Ocultar")->trigger();
        QVERIFY(reconstruirHasta([&] { return atenuada(hid); }));

        // Called directly with the row's options instead of quitting the application.
        v().CerrarAlSalir(finPag.toStdString(), finHPag.toStdString());
        auto estado = [&](WindowId id) {
            const auto info = ws->window(id);
            // Maps a window to 0 when it is gone, 1 when it exists hidden and 2 when it is
            // visible.
            return !info ? 0 : info->visible ? 2 : 1;  // gone, hidden, visible
        };
        const int esperadoVis = visibleQueda ? 2 : 0;
        // Both states are compared as one string, so a failure shows the two windows' outcomes
        // together.
        auto ambos = [&] { return QStringLiteral("%1 %2").arg(estado(vis)).arg(estado(hid)); };
        QTRY_COMPARE_WITH_TIMEOUT(ambos(), QStringLiteral("%1 %2").arg(esperadoVis).arg(oculta),
                                  10000);
    }
};

// Supplies main(), which creates the application and runs each private slot as a test function.
QTEST_MAIN(VentanasPpalTest)
#include "VentanasPpalTest.moc"
