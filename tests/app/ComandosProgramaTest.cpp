// Every command of the program as main assembles it: the real start-up
// (Main over Programa, with the fake browser as the desktop's default), the
// menu window and the main window. Each entry of each menu and each button of
// both toolbars of the main window is triggered, and what a user would see is
// checked: a window opens, a page is launched, a node is created or removed,
// a question is asked. The boxes and file dialogs are answered by the test's
// Dialogos, the launched pages recorded by the test's launcher.

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Arranque.h"
#include "app/Programa.h"
#include "app/frmAyuda.h"
#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/VentanasPpal.h"
#include "common/DataDir.h"
#include "common/SafeFile.h"
#include "platform/WindowSystem.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"
#include "programs/frmExeIniciales.h"
#include "settings/frmConfig.h"
#include "support/AperturaRegistrada.h"
#include "support/DialogosDePrueba.h"
#include "support/ListaVentanas.h"
#include "support/TempDir.h"
#include "support/TestClient.h"
#include "tree/ResultadosBusquedaModel.h"
#include "tree/TaskStore.h"
#include "tree/TaskTreeModel.h"
#include "tree/frmBuscar.h"
#include "tree/frmDetalles.h"

using namespace tarvelo;
namespace fs = std::filesystem;

namespace {

QString s(const char* t) {
    return QString::fromUtf8(t);
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The fake browser as the desktop's default for HTML, in the test display's
// private XDG folders.
void registrarNavegadorFalso() {
    const fs::path apps = fs::path(env("XDG_DATA_HOME")) / "applications";
    fs::create_directories(apps);
    std::ofstream(apps / "tarvelo-fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" TARVELO_FAKE_BROWSER
           " %u\nMimeType=text/html;x-scheme-handler/http;\n";
    fs::create_directories(env("XDG_CONFIG_HOME"));
    std::ofstream(fs::path(env("XDG_CONFIG_HOME")) / "mimeapps.list")
        << "[Default Applications]\ntext/html=tarvelo-fake-browser.desktop\n"
           "x-scheme-handler/http=tarvelo-fake-browser.desktop\n";
}

// Root; folder News (C2) with the ticked page Daily (P2); page Home (P3).
std::string tareas() {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "My pages", IMG_RAIZ);
    const NodeId news = t.addChild(r, "C2", "News", IMG_CARPETA);
    const NodeId daily = t.addChild(news, "P2", "Daily", IMG_PAGINA_MARCADA);
    t.setTag(daily, "http://daily.example/||||never|2");
    t.setChecked(daily, true);
    const NodeId home = t.addChild(r, "P3", "Home", IMG_PAGINA);
    t.setTag(home, "http://home.example/||||never|0");
    return *encodeTareas(t);
}

constexpr const char* kClase = "TvlComandosPrueba";

bool esperar(const std::function<bool()>& cond, int ms = 30000) {
    return QTest::qWaitFor(cond, ms);
}

}  // namespace

class ComandosProgramaTest : public QObject {
    Q_OBJECT

    test::TempDir home;
    test::DialogosDePrueba dialogos;
    test::AperturaRegistrada* paginas = nullptr;
    std::unique_ptr<Programa> programa;

    frmPpal& ppal() { return *programa->ppal(); }
    frmMenuPpal& menu() { return *programa->menu(); }
    TaskTree& tree() { return ppal().tree(); }
    QAction* boton(const char* clave) {
        return ppal().findChild<QToolBar*>(s("tlbHerramientas"))->findChild<QAction*>(s(clave));
    }
    std::size_t lanzadas() const { return paginas->lanzadas.size(); }
    QString ultimaLanzada() const { return paginas->lanzadas.back().first; }

    // The details window a command opened: its action and kind; then closed.
    QString detallesAbiertos() {
        frmDetalles* d = ppal().detalles();
        if (!d || !d->isVisible())
            return {};
        const QString r = d->Accion + u' ' + d->TipoACrear;
        d->close();
        delete d;
        return r;
    }

    template <typename W>
    W* ventana(const char* nombre) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == s(nombre) && w->isVisible())
                return qobject_cast<W*>(w);
        return nullptr;
    }

  private slots:
    void initTestCase() {
        registrarNavegadorFalso();
        qputenv("TARVELO_HOME", QByteArray::fromStdString(home.path().string()));
        home.write("Tareas.mwl", tareas());
        // The options as a user keeps them, in no particular order; no ticked
        // pages opened at start-up.
        home.write("Cfg.mwl",
                   "[HPag]=2\r\n[IniPag]=0\r\n[FinPag]=0\r\n[FinHPag]=1\r\n"
                   "[ExeJyC]=0\r\n[FinExe]=0\r\n[IniExe]=0\r\n");
        programa = std::make_unique<Programa>(dialogos, [this](const Ejecucion& r, Dialogos& d) {
            auto a = std::make_unique<test::AperturaRegistrada>(r, d);
            paginas = a.get();
            return a;
        });
        const ResultadoArranque inicio = Main(*programa);
        QVERIFY(inicio.continuar);
        QVERIFY(QTest::qWaitForWindowExposed(&ppal(), 30000));
        QVERIFY(paginas);
        programa->run().idiomaActual = "English";
        programa->submenu(s("Idioma"));
    }

    void cleanupTestCase() {
        ppal().close();
        programa.reset();
    }

    void init() {
        dialogos.limpiar();
        paginas->lanzadas.clear();
        ppal().CliquearNodo(s("P3"));
    }

    // The ABM button's menu and the dispatcher's entry commands.
    void entriesMenu() {
        boton("ABM")->trigger();
        QVERIFY(esperar([&] { return menu().mnuDir->isVisible(); }));
        menu().mnuDir->hide();
        menu().mnu_NvaP->trigger();
        QCOMPARE(detallesAbiertos(), s("Alta P"));
        menu().mnu_NvaC->trigger();
        QCOMPARE(detallesAbiertos(), s("Alta C"));
        menu().mnu_Edicion->trigger();
        QCOMPARE(detallesAbiertos(), s("Edición P"));
        dialogos.respuestas.push_back(QMessageBox::No);
        menu().mnu_Eliminar->trigger();
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(dialogos.cajas.back().defaultButton, QMessageBox::No);
        QVERIFY(tree().find("P3") != kNoNode);
    }

    // The pop-up of the tree, opened by a real right click on a page: its first
    // entry, chosen with the keys, opens the page; the others act as named.
    void treePopUp() {
        QTreeView* trv = ppal().findChild<QTreeView*>(s("trvTareas"));
        QProcess x;
        auto xdotool = [&](const QStringList& args) {
            x.start(s("xdotool"), args);
            return x.waitForFinished(10000) && x.exitCode() == 0;
        };
        // A right click on the page, the window extended and the tree in sight.
        auto clicDerecho = [&] {
            QCursor::setPos(ppal().geometry().center());
            if (!ppal().barra()->estado().flgExtendido())
                ppal().ExtenderContraer();
            const QModelIndex pagina = ppal().modeloArbol()->indexOf(tree().find("P3"));
            if (!esperar([&] { return trv->isVisible() && !trv->visualRect(pagina).isEmpty(); }))
                return false;
            const QPoint p = trv->viewport()->mapToGlobal(trv->visualRect(pagina).center());
            return xdotool({s("mousemove"), QString::number(p.x()), QString::number(p.y()),
                            s("click"), s("3")}) &&
                   esperar([&] { return menu().mnuTrvTareas->isVisible(); });
        };
        QVERIFY(clicDerecho());
        QCOMPARE(menu().mnuTrvTareas->defaultAction(), menu().mnuLanzarUrl);
        QVERIFY(xdotool({s("key"), s("Down"), s("Return")}));
        QVERIFY(esperar([&] { return lanzadas() == 1; }));
        QCOMPARE(ultimaLanzada(), s("http://home.example/"));

        // Again at once (Qt takes the second press for a double click), and
        // Edit, past the separator, with the keys.
        QVERIFY(clicDerecho());
        QVERIFY(xdotool({s("key"), s("Down"), s("Down"), s("Return")}));
        QVERIFY(esperar([&] { return ppal().detalles() && ppal().detalles()->isVisible(); }));
        QCOMPARE(detallesAbiertos(), s("Edición P"));

        menu().mnuEdicion->trigger();
        QCOMPARE(detallesAbiertos(), s("Edición P"));
        menu().mnuNvaP->trigger();
        QCOMPARE(detallesAbiertos(), s("Alta P"));
        menu().mnuNvaC->trigger();
        QCOMPARE(detallesAbiertos(), s("Alta C"));
        dialogos.respuestas.push_back(QMessageBox::Yes);
        menu().mnuBorrar->trigger();
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(tree().find("P3"), kNoNode);
        // Back for the next commands.
        const NodeId h = tree().addChild(tree().root(), "P3", "Home", IMG_PAGINA);
        tree().setTag(h, "http://home.example/||||never|0");
    }

    void pageListPopUp() {
        ppal().CliquearNodo(s("P2"));
        menu().mnuEdicion2->trigger();
        QCOMPARE(detallesAbiertos(), s("Edición P"));
        menu().mnuNvaP2->trigger();
        QCOMPARE(detallesAbiertos(), s("Alta P"));
        menu().mnuNvaC2->trigger();
        QCOMPARE(detallesAbiertos(), s("Alta C"));
        dialogos.respuestas.push_back(QMessageBox::No);
        menu().mnuBorrar2->trigger();
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QVERIFY(tree().find("P2") != kNoNode);
    }

    void importMenu() {
        boton("Importar")->trigger();
        QVERIFY(esperar([&] { return menu().mnu_Importar->isVisible(); }));
        menu().mnu_Importar->hide();
        menu().mnu_IE->trigger();
        menu().mnu_BM->trigger();
        QCOMPARE(dialogos.dialogosCarpeta.size(), std::size_t(2));
        const fs::path archivo = home / "export.html";
        dialogos.archivosGuardar.push_back(QString::fromStdString(archivo.string()));
        menu().mnu_ExportarBM->trigger();
        QVERIFY(fs::exists(archivo));
        QCOMPARE(dialogos.cajas.back().icon, QMessageBox::Information);
    }

    // Options: the programs' window, Preferences (Enter writes the seven lines
    // in their order, the values kept) and the language.
    void optionsMenu() {
        boton("Opciones")->trigger();
        QVERIFY(esperar([&] { return menu().mnu_Opciones->isVisible(); }));
        menu().mnu_Opciones->hide();
        menu().mnu_Exe->trigger();
        QVERIFY(esperar([&] { return ventana<frmExeIniciales>("frmExeIniciales") != nullptr; }));
        // Its pop-up: a new program asks for the file (cancelled here); with an
        // empty list, starting and removing have nothing to act on.
        menu().mnuInsExe->trigger();
        QCOMPARE(dialogos.dialogosArchivo.size(), std::size_t(1));
        QCOMPARE(dialogos.dialogosArchivo.back(), s("cdgExeIniciales"));
        menu().mnuAbrirCerrar->trigger();
        menu().mnuBorrarExe->trigger();
        QVERIFY(dialogos.cajas.empty());
        ventana<frmExeIniciales>("frmExeIniciales")->close();

        menu().mnu_Prefer->trigger();
        frmConfig* c = nullptr;
        QVERIFY(esperar([&] { return (c = ventana<frmConfig>("frmConfig")) != nullptr; }));
        QVERIFY(QTest::qWaitForWindowExposed(c));
        QVERIFY(c->findChild<QWidget*>(s("picConfig(1)"))->isVisible());
        QVERIFY(c->findChild<QRadioButton*>(s("optHPag(2)"))->isChecked());
        const QPixmap paginas = c->grab();
        auto* tabs = c->findChild<QTabBar*>(s("tbsConfig"));
        tabs->setCurrentIndex(1);
        QVERIFY(c->findChild<QWidget*>(s("picConfig(2)"))->isVisible());
        QVERIFY(!c->findChild<QWidget*>(s("picConfig(1)"))->isVisible());
        const QPixmap programas = c->grab();
        tabs->setCurrentIndex(0);
        if (const QString destino = qEnvironmentVariable("TARVELO_SCREENSHOT_DIR");
            !destino.isEmpty()) {
            QVERIFY(paginas.save(destino + s("/preferences-pages.png")));
            QVERIFY(programas.save(destino + s("/preferences-programs.png")));
        }
        // The defaults button of one panel leaves the other panel as it is.
        c->findChild<QPushButton*>(s("cmdRes(1)"))->click();
        QVERIFY(c->findChild<QRadioButton*>(s("optIniExe(1)"))->isChecked());
        QVERIFY(c->findChild<QRadioButton*>(s("optHPag(2)"))->isChecked());
        c->findChild<QPushButton*>(s("cmdRes(0)"))->click();
        QVERIFY(c->findChild<QRadioButton*>(s("optHPag(0)"))->isChecked());
        c->findChild<QRadioButton*>(s("optHPag(2)"))->click();
        c->findChild<QRadioButton*>(s("optIniPag(0)"))->click();
        c->findChild<QRadioButton*>(s("optFinHPag(1)"))->click();
        for (const char* n : {"optExeJyC(0)", "optFinExe(0)", "optIniExe(0)"})
            c->findChild<QRadioButton*>(s(n))->click();
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(esperar([&] { return !ventana<frmConfig>("frmConfig"); }));
        QCOMPARE(home.read("Cfg.mwl"), std::string("[IniPag]=0\r\n[FinPag]=1\r\n[FinHPag]=1\r\n"
                                                   "[HPag]=2\r\n[ExeJyC]=0\r\n[FinExe]=0\r\n"
                                                   "[IniExe]=0\r\n"));
        QCOMPARE(programa->run().dicOpciones("optFinPag"), std::string("1"));

        // Escape leaves the file and the options alone.
        menu().mnu_Prefer->trigger();
        QVERIFY(esperar([&] { return (c = ventana<frmConfig>("frmConfig")) != nullptr; }));
        c->findChild<QRadioButton*>(s("optFinPag(0)"))->click();
        QTest::keyClick(c, Qt::Key_Escape);
        QVERIFY(esperar([&] { return !ventana<frmConfig>("frmConfig"); }));
        QCOMPARE(programa->run().dicOpciones("optFinPag"), std::string("1"));

        QAction* espanol = nullptr;
        for (QAction* a : menu().mnu_Idioma)
            if (a->text().startsWith(s("Español")))
                espanol = a;
        QVERIFY(espanol);
        espanol->trigger();
        QCOMPARE(boton("Salir")->toolTip(), s("Salir"));
        for (QAction* a : menu().mnu_Idioma)
            if (a->text() == s("English"))
                a->trigger();
        QCOMPARE(boton("Salir")->toolTip(), s("Exit"));
    }

    // The section the help window shows: the heading at its top.
    static QString seccionVisible(frmAyuda* h) {
        return h->navegador()->cursorForPosition(QPoint(4, 4)).block().text();
    }

    void helpMenu() {
        boton("Ayuda")->trigger();
        QVERIFY(esperar([&] { return menu().mnu_Ayud->isVisible(); }));
        menu().mnu_Ayud->hide();
        menu().mnu_Ayuda->trigger();
        frmAyuda* ayuda = frmAyuda::abierta();
        QVERIFY(ayuda && ayuda->isVisible());
        QCOMPARE(ayuda->windowTitle(), s("Tarvelo Help"));
        QCOMPARE(ayuda->contexto(), 100);
        ayuda->close();
        menu().mnu_AcercaDe->trigger();
        QVERIFY(esperar([&] { return ventana<QWidget>("frmAbout") != nullptr; }));
        ventana<QWidget>("frmAbout")->close();
        // This build names no web site: its entries are not offered, and
        // their commands open nothing.
        for (QAction* a :
             {menu().mnu_Web->menuAction(), menu().mnu_Actualizaciones, menu().mnu_NvosProductos})
            QVERIFY(!a->isVisible());
        for (QAction* a : {menu().mnu_KRBWeb, menu().mnu_TVLWeb, menu().mnu_TVLWebFAQ,
                           menu().mnu_Actualizaciones, menu().mnu_NvosProductos})
            a->trigger();
        QCOMPARE(lanzadas(), std::size_t(0));
    }

    // F1 opens the help at the section of the window it is pressed in, in
    // one help window whatever the number of presses.
    void f1OpensTheHelpAtTheWindowsSection() {
        auto f1 = [](QWidget* ventana) {
            ventana->activateWindow();
            QWidget* foco = ventana->focusWidget() ? ventana->focusWidget() : ventana;
            QTest::keyClick(foco, Qt::Key_F1);
            frmAyuda* h = frmAyuda::abierta();
            return h && h->isVisible() ? h->contexto() : 0;
        };
        ppal().Nueva(s("P"), QString());
        const int enDetalles = f1(ppal().detalles());
        detallesAbiertos();
        QCOMPARE(enDetalles, 200);
        frmAyuda* ayuda = frmAyuda::abierta();
        QCOMPARE(seccionVisible(ayuda), s("Pages and folders"));

        boton("Buscar")->trigger();
        QCOMPARE(f1(frmBuscar::abierto()), 700);
        QCOMPARE(seccionVisible(ayuda), s("Search"));
        frmBuscar::abierto()->close();

        menu().mnu_AcercaDe->trigger();
        QVERIFY(esperar([&] { return ventana<QWidget>("frmAbout") != nullptr; }));
        QCOMPARE(f1(ventana<QWidget>("frmAbout")), 1000);
        ventana<QWidget>("frmAbout")->close();
        QCOMPARE(f1(ppal().findChild<QTreeWidget*>(s("lsvResultados"))), 300);

        // The one help window turned to each section; no page was launched.
        QCOMPARE(frmAyuda::abierta(), ayuda);
        int ventanasAyuda = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            ventanasAyuda += w->objectName() == s("frmAyuda");
        QCOMPARE(ventanasAyuda, 1);
        QCOMPARE(lanzadas(), std::size_t(0));
        ayuda->close();
    }

    // The search button and the search results' pop-up.
    void searchPopUp() {
        boton("Buscar")->trigger();
        frmBuscar* b = frmBuscar::abierto();
        QVERIFY(b && b->isVisible());
        b->EjecutarBusqueda();
        QVERIFY(b->modelo()->rowCount() >= 4);
        auto* lista = b->findChild<QTreeView*>(s("lsvBuscar"));
        menu().mnuSelTodo2->trigger();
        QCOMPARE(lista->selectionModel()->selectedRows().size(), b->modelo()->rowCount());
        auto fila = [&](const char* clave) {
            for (int i = 0; i < b->modelo()->rowCount(); ++i)
                if (b->modelo()->clave(i) == s(clave))
                    return i;
            return -1;
        };
        lista->setCurrentIndex(b->modelo()->index(fila("P3"), 0));
        lista->selectionModel()->select(
            b->modelo()->index(fila("P3"), 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        menu().mnuLanzarEdit->trigger();
        QCOMPARE(ultimaLanzada(), s("http://home.example/"));
        dialogos.respuestas.push_back(QMessageBox::No);
        menu().mnuBorrar3->trigger();
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QVERIFY(tree().find("P3") != kNoNode);
        menu().mnuEdicion3->trigger();
        QCOMPARE(detallesAbiertos(), s("Edición P"));
        if (frmBuscar::abierto())
            frmBuscar::abierto()->close();
    }

    // The other buttons of the main toolbar.
    void shellAndExitButtons() {
        boton("Shell")->trigger();
        QCOMPARE(lanzadas(), std::size_t(1));
        QCOMPARE(ultimaLanzada(), s("http://daily.example/"));
        dialogos.respuestas.push_back(QMessageBox::No);
        boton("Salir")->trigger();
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(dialogos.cajas.back().icon, QMessageBox::Question);
        QVERIFY(ppal().isVisible());
    }

    // The window list's toolbar shows all six buttons, each telling that it
    // acts on the selected rows; the list shows no column of window ids; and
    // tooltips show while another program's window is active.
    void browserWindowsToolbarLooksAndTips() {
        auto* tlb = ppal().findChild<QToolBar*>(s("tlbWndSel"));
        const std::pair<const char*, const char*> botones[] = {
            {"Minimizar", "Minimise the selected windows"},
            {"Maximizar", "Maximise the selected windows"},
            {"Restaurar", "Restore the selected windows"},
            {"Ocultar", "Hide the selected windows"},
            {"Mostrar", "Show the selected windows"},
            {"Cerrar", "Close the selected windows"}};
        for (const auto& [clave, tip] : botones) {
            QAction* a = test::botonVentanas(ppal(), clave);
            QCOMPARE(a->toolTip(), s(tip));
            // Its name where the toolbar shows it in words, its overflow menu.
            QCOMPARE(a->text(), s(tip));
            QVERIFY2(tlb->widgetForAction(a)->isVisible(), clave);
        }
        auto* mas = tlb->findChild<QWidget*>(s("qt_toolbar_ext_button"));
        QVERIFY(!mas || !mas->isVisible());
        QVERIFY(test::listaResultados(ppal())->isColumnHidden(1));

        // The pointer itself goes over the controls, as a user's would.
        if (!ppal().barra()->estado().flgExtendido())
            ppal().ExtenderContraer();
        test::TestClient otro(test::TestClient::Options{true});
        const auto ajena = otro.open("o", "TvlOtra", "Another program");
        QVERIFY(ajena);
        programa->run().windowSystem->bringToTop(ajena);
        QVERIFY(esperar([&] { return !ppal().isActiveWindow(); }));
        auto tipBajo = [&](QWidget* w, const QString& tip) {
            QToolTip::hideText();
            if (!esperar([] { return !QToolTip::isVisible(); }))
                return false;
            const QPoint p = w->mapToGlobal(w->rect().center());
            QCursor::setPos(p + QPoint(1, 0));
            QCursor::setPos(p);
            return esperar([&] { return QToolTip::isVisible() && QToolTip::text() == tip; }, 10000);
        };
        QVERIFY(tipBajo(tlb->widgetForAction(test::botonVentanas(ppal(), "Mostrar")),
                        s("Show the selected windows")));
        // On the strip, the icon under the pointer comes up and explains itself.
        auto* icono5 = ppal().findChild<QWidget*>(s("imgMiniTB(5)"));
        QCursor::setPos(ppal().mapToGlobal(icono5->geometry().center()));
        QVERIFY(esperar([&] { return icono5->isVisible(); }));
        QVERIFY(tipBajo(icono5, s("Minimise the front browser window")));
        QToolTip::hideText();
    }

    // A window hidden from the list stays known for the desktop session: the
    // exit question says it stays hidden, and a later start (a backend of its
    // own, as the next run has) and tarvelo-cli list it as hidden by Tarvelo.
    void hiddenWindowsAreKeptForTheSession() {
        programa->run().claseNavegador = kClase;
        test::TestClient cliente(test::TestClient::Options{true});
        const auto v = cliente.open("k", kClase, "Kept hidden");
        QVERIFY(v);
        platform::WindowSystem& ws = *programa->run().windowSystem;
        auto fila = [&] {
            ppal().ventanas()->ActualizarResultados();
            return test::filaDeVentana(ppal(), v);
        };
        QVERIFY(esperar([&] { return fila() != nullptr; }));
        test::listaResultados(ppal())->clearSelection();
        fila()->setSelected(true);
        test::botonVentanas(ppal(), "Ocultar")->trigger();
        QVERIFY(esperar([&] { return !ws.isVisible(v); }));

        dialogos.respuestas.push_back(QMessageBox::No);
        boton("Salir")->trigger();
        QVERIFY2(dialogos.cajas.back().text.startsWith(s("Browser windows hidden by Tarvelo: 1.")),
                 qPrintable(dialogos.cajas.back().text));

        const fs::path archivo = sessionFile("hidden-windows", env("DISPLAY"));
        platform::X11Connection x11;
        platform::X11WindowSystem siguiente(x11.get(), x11.screen());
        siguiente.keepHiddenWindowsIn(archivo, false);
        bool retenida = false;
        for (const auto& w : siguiente.topLevelWindows())
            retenida = retenida || (w.id == v && !w.visible && w.heldHidden);
        QVERIFY(retenida);

        QProcess cli;
        cli.start(s(TARVELO_CLI), {s("windows"), s("--class"), s(kClase)});
        QVERIFY(cli.waitForFinished(60000));
        const QString salida = QString::fromUtf8(cli.readAllStandardOutput());
        QVERIFY2(salida.contains(s("Kept hidden\tI\t") + QString::number(v)), qPrintable(salida));

        // Shown again, it is no longer kept.
        test::listaResultados(ppal())->clearSelection();
        fila()->setSelected(true);
        test::botonVentanas(ppal(), "Mostrar")->trigger();
        QVERIFY(esperar([&] { return ws.isVisible(v); }));
        QVERIFY(!QString::fromStdString(readWholeFile(archivo).value_or(""))
                     .contains(QString::number(v)));
    }

    // The browser-window list: its toolbar and its pop-up, on test-client
    // windows of the browser's class.
    void browserWindowsToolbarAndPopUp() {
        programa->run().claseNavegador = kClase;
        test::TestClient cliente(test::TestClient::Options{true});
        const auto a = cliente.open("a", kClase, "Page A");
        const auto b = cliente.open("b", kClase, "Page B");
        QVERIFY(a && b);
        platform::WindowSystem& ws = *programa->run().windowSystem;
        auto listada = [&](platform::WindowId id) {
            ppal().ventanas()->ActualizarResultados();
            return test::filaDeVentana(ppal(), id) != nullptr;
        };
        QVERIFY(esperar([&] { return listada(a) && listada(b); }));
        auto solo = [&](platform::WindowId id) {
            test::listaResultados(ppal())->clearSelection();
            test::filaDeVentana(ppal(), id)->setSelected(true);
        };
        menu().mnuSelTodo->trigger();
        QCOMPARE(test::listaResultados(ppal())->selectedItems().size(), 2);

        solo(a);
        test::botonVentanas(ppal(), "Minimizar")->trigger();
        QVERIFY(esperar([&] { return ws.isMinimised(a); }));
        test::botonVentanas(ppal(), "Restaurar")->trigger();
        QVERIFY(esperar([&] { return !ws.isMinimised(a); }));
        // The window manager's own word on the state.
        auto maximizada = [](platform::WindowId id) {
            QProcess xprop;
            xprop.start(s("xprop"), {s("-id"), QString::number(id), s("_NET_WM_STATE")});
            if (!xprop.waitForFinished(10000))
                return false;
            const QByteArray estado = xprop.readAllStandardOutput();
            return estado.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
                   estado.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
        };
        QVERIFY(!maximizada(a));
        test::botonVentanas(ppal(), "Maximizar")->trigger();
        QVERIFY(esperar([&] { return maximizada(a); }));
        test::botonVentanas(ppal(), "Ocultar")->trigger();
        QVERIFY(esperar([&] { return !ws.isVisible(a); }));
        test::botonVentanas(ppal(), "Mostrar")->trigger();
        QVERIFY(esperar([&] { return ws.isVisible(a); }));

        solo(b);
        menu().mnuAlFrente->trigger();
        QVERIFY(esperar([&] { return ws.findWindow(kClase, std::nullopt) == b; }));
        menu().mnuCerrarP->trigger();
        QVERIFY(esperar([&] { return !ws.isVisible(b); }));
        solo(a);
        test::botonVentanas(ppal(), "Cerrar")->trigger();
        QVERIFY(esperar([&] { return !ws.isVisible(a); }));
    }
};

QTEST_MAIN(ComandosProgramaTest)
#include "ComandosProgramaTest.moc"
