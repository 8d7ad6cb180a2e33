// The windowed program as main assembles it, on a headless sway
// (with-test-wayland): its own window on Xwayland, the browser windows of a
// native-Wayland firefox-esr listed and commanded through the compositor, the
// commands sway ignores disabled with the reason, and hide-all undone by the
// reveal key typed with wtype.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <set>

#include "app/Arranque.h"
#include "app/Programa.h"
#include "app/frmPpal.h"
#include "browser/BrowserDisplay.h"
#include "browser/VentanasPpal.h"
#include "support/DialogosDePrueba.h"
#include "support/ListaVentanas.h"
#include "support/SwayTree.h"
#include "support/TempDir.h"
#include "tree/frmDetalles.h"
#include "window/ImagenSvg.h"

using namespace tarvelo;

namespace {

QString s(const char* t) {
    return QString::fromUtf8(t);
}

// firefox starts slowly on a loaded machine.
bool esperar(const std::function<bool()>& cond, int ms = 120000) {
    return QTest::qWaitFor(cond, ms);
}

std::set<std::uint32_t> ventanasFirefox(bool ocultas = false) {
    std::set<std::uint32_t> ids;
    for (const auto& w : test::swayWindows())
        if (w.appId == "firefox-esr" && w.hidden() == ocultas)
            ids.insert(w.id);
    return ids;
}

// Tarvelo's main window as sway has it: floating and sticky above the tiled
// windows, rather than tiled over half the screen.
bool ppalEncima() {
    for (const auto& w : test::swayWindows())
        if (w.pid == static_cast<std::uint32_t>(QCoreApplication::applicationPid()) &&
            w.title == "Tarvelo")
            return w.floating && w.sticky;
    return false;
}

}  // namespace

class WaylandProgramaTest : public QObject {
    Q_OBJECT

    test::TempDir home;
    test::DialogosDePrueba dialogos;
    std::unique_ptr<Programa> programa;

    frmPpal& ppal() { return *programa->ppal(); }
    QString tip(QAction* a) { return a->toolTip(); }

  private slots:
    void initTestCase() {
        test::prepareFirefoxProfile();
        test::makeDefaultBrowser("firefox-esr.desktop");
        qputenv("MOZ_ENABLE_WAYLAND", "1");
        qputenv("TARVELO_HOME", QByteArray::fromStdString(home.path().string()));
        home.write("Cfg.mwl",
                   "[HPag]=2\r\n[IniPag]=0\r\n[FinPag]=1\r\n[FinHPag]=0\r\n"
                   "[ExeJyC]=0\r\n[FinExe]=0\r\n[IniExe]=0\r\n");
        programa = std::make_unique<Programa>(dialogos);
        const ResultadoArranque inicio = Main(*programa);
        QVERIFY(inicio.continuar);
        QVERIFY(QTest::qWaitForWindowExposed(&ppal(), 30000));
        QCOMPARE(programa->run().claseNavegador, std::string("firefox-esr"));
    }

    void cleanupTestCase() {
        // FinPag=1: the browser windows are closed at exit.
        ppal().close();
        QVERIFY(esperar([] { return ventanasFirefox().empty() && ventanasFirefox(true).empty(); }));
        programa.reset();
    }

    // Said once at start: what sway does not allow, and why.
    void startUpNotice() {
        QVERIFY(esperar([&] { return !dialogos.cajas.empty(); }, 10000));
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        const auto& aviso = dialogos.cajas.front();
        QCOMPARE(aviso.title, s("Tarvelo"));
        for (const char* linea :
             {"sway does not let Tarvelo do everything with other programs' windows:",
              "• minimise a window: sway ignores this request from other programs.",
              "• keep a window above the others: sway offers no way to do this."})
            QVERIFY2(aviso.text.contains(s(linea)), qPrintable(aviso.text));
        QVERIFY2(!aviso.text.contains(s("hide a window")), qPrintable(aviso.text));
    }

    void mainWindowFloatsAbove() { QVERIFY(esperar(ppalEncima, 20000)); }

    // What sway ignores is disabled with the reason; the rest stays enabled.
    void ignoredCommandsDisabled() {
        for (const char* clave : {"Minimizar", "Maximizar", "Restaurar"}) {
            QAction* a = test::botonVentanas(ppal(), clave);
            QVERIFY2(!a->isEnabled(), clave);
            QVERIFY2(
                tip(a).endsWith(s("\nNot available on this desktop: sway ignores this request from "
                                  "other programs.")),
                qPrintable(tip(a)));
            QVERIFY2(!tip(a).startsWith(s("\n")), "the command's own tip comes first");
        }
        for (const char* clave : {"Ocultar", "Mostrar", "Cerrar"})
            QVERIFY2(test::botonVentanas(ppal(), clave)->isEnabled(), clave);
        for (int i = 2; i <= 9; ++i) {
            auto* icono = ppal().findChild<ImagenSvg*>(QStringLiteral("imgMiniTB(%1)").arg(i));
            QCOMPARE(icono->isEnabled(), i < 5 || i > 7);
        }
    }

    // A page opened with Go shows in a native-Wayland firefox window, which
    // the list shows with the page's title and sway's id.
    void listShowsTheWaylandWindows() {
        const auto page = home.write("sway.html", "<title>Paged on sway</title>");
        auto* url = ppal().findChild<QLineEdit*>(s("txtUrl"));
        url->setText(QString::fromStdString("file://" + page.string()));
        QTest::mouseClick(ppal().findChild<QPushButton*>(s("cmdIr")), Qt::LeftButton);
        std::uint32_t id = 0;
        QVERIFY(esperar([&] {
            for (const auto& w : test::swayWindows())
                if (w.appId == "firefox-esr" && w.title.starts_with("Paged on sway"))
                    id = w.id;
            return id != 0;
        }));
        ppal().ventanas()->ActualizarResultados();
        QVERIFY(esperar([&] {
            ppal().ventanas()->ActualizarResultados();
            QTreeWidgetItem* fila = test::filaDeVentana(ppal(), id);
            return fila && fila->text(0).startsWith(s("Paged on sway"));
        }));
        // Exactly firefox's windows; the Xwayland main window of Tarvelo and
        // the test page's window are not among them.
        std::set<std::uint32_t> listadas;
        auto* lista = test::listaResultados(ppal());
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            listadas.insert(lista->topLevelItem(i)->text(1).toUInt());
        QCOMPARE(listadas, ventanasFirefox());
    }

    // Hide-all from the mini toolbar puts the browser windows in sway's
    // scratchpad and hides Tarvelo; Ctrl+Shift+X, typed as a user would,
    // brings every window back where it was.
    void hideAllAndTheRevealKey() {
        const auto antes = ventanasFirefox();
        QVERIFY(!antes.empty());
        std::map<std::uint32_t, std::string> espacio;
        for (const auto& w : test::swayWindows())
            espacio[w.id] = w.workspace;
        emit ppal().findChild<ImagenSvg*>(s("imgMiniTB(2)"))->clic();
        QVERIFY(esperar([&] { return ventanasFirefox(true) == antes; }));
        QVERIFY(!ppal().isVisible());

        QProcess wtype;
        wtype.start(s("wtype"), {s("-M"), s("ctrl"), s("-M"), s("shift"), s("x"), s("-m"),
                                 s("shift"), s("-m"), s("ctrl")});
        QVERIFY(wtype.waitForFinished(20000));
        QCOMPARE(wtype.exitCode(), 0);
        QVERIFY(esperar([&] { return ppal().isVisible() && ventanasFirefox() == antes; }));
        QVERIFY2(esperar(ppalEncima, 20000), "shown again, the main window floats again");
        for (const auto& w : test::swayWindows())
            if (antes.count(w.id)) {
                QCOMPARE(w.workspace, espacio[w.id]);
                QVERIFY(!w.floating);
            }
    }

    // A list command through its button: Cerrar closes the selected window.
    void closeFromTheList() {
        const auto antes = ventanasFirefox();
        QCOMPARE(antes.size(), std::size_t(1));
        const std::uint32_t id = *antes.begin();
        ppal().ventanas()->ActualizarResultados();
        QTreeWidgetItem* fila = test::filaDeVentana(ppal(), id);
        QVERIFY(fila);
        fila->setSelected(true);
        test::botonVentanas(ppal(), "Cerrar")->trigger();
        QVERIFY(esperar([&] { return ventanasFirefox().empty(); }));
    }
};

int main(int argc, char** argv) {
    // As the program's main: an X11 client under Xwayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(s("Tarvelo"));
    WaylandProgramaTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WaylandProgramaTest.moc"
