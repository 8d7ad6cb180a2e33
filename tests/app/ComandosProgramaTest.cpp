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
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/Arranque.h"
#include "app/Programa.h"
#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/VentanasPpal.h"
#include "platform/WindowSystem.h"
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

    void helpMenu() {
        boton("Ayuda")->trigger();
        QVERIFY(esperar([&] { return menu().mnu_Ayud->isVisible(); }));
        menu().mnu_Ayud->hide();
        menu().mnu_Ayuda->trigger();
        QVERIFY(ultimaLanzada().endsWith(s("/Tra/TvlEng.html#100")));
        menu().mnu_AcercaDe->trigger();
        QVERIFY(esperar([&] { return ventana<QWidget>("frmAbout") != nullptr; }));
        ventana<QWidget>("frmAbout")->close();
        const QString web = s("https://www.tarvelo.example/");
        const std::pair<QAction*, QString> entradas[] = {
            {menu().mnu_KRBWeb, web},
            {menu().mnu_TVLWeb, web + s("Tvl/Eng/default.asp")},
            {menu().mnu_TVLWebFAQ, web + s("Tvl/Eng/default.asp?pag=faq.htm")},
            {menu().mnu_Actualizaciones, web + s("Tvl/Eng/default.asp?pag=upgrade.asp&Ver=1.0.0")},
            {menu().mnu_NvosProductos, web + s("Tvl/Eng/default.asp?pag=nprod.asp")}};
        for (const auto& [accion, direccion] : entradas) {
            accion->trigger();
            QCOMPARE(ultimaLanzada(), direccion);
        }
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
