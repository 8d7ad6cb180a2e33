/*
 * Drives the search window through the real main window. Each test writes a task file to a fresh
 * temporary folder, loads it into frmPpal, opens frmBuscar from the main toolbar's button and
 * attaches a model tester to its results. Dialogs are answered from DialogosDePrueba's queue and
 * recorded, and page launches are caught in lanzados through AperturaRegistrada's alLanzar
 * callback. The tests cover matching over name and tag text, the result columns, opening and
 * editing rows, deletion, keys and the context menu.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <memory>

#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/AperturaPaginas.h"
#include "support/AperturaRegistrada.h"
#include "support/ClicDerecho.h"
#include "support/DialogosDePrueba.h"
#include "support/TempDir.h"
#include "tree/ResultadosBusquedaModel.h"
#include "tree/Tag.h"
#include "tree/TaskStore.h"
#include "tree/frmBuscar.h"
#include "tree/frmDetalles.h"

using namespace tarvelo;

namespace {

// Builds a QStringList from UTF-8 literals for expected key lists.
QStringList sl(std::initializer_list<const char*> texts) {
    QStringList r;
    for (const char* t : texts)
        r << QString::fromUtf8(t);
    return r;
}

// Collection order, as the file is read: CR, C2, P3, C5, P5, P2, C3, P4, P6.
//   My pages
//     News (C2): Daily (P2), Sub (C3): Deep (P4)
//     Home (P3), Other (C5): Inner (P6), Aardvark (P5)
std::string tareasDePrueba() {
    TaskTree t;
    NodeId r = t.addRoot("CR", "My pages", IMG_RAIZ);
    NodeId news = t.addChild(r, "C2", "News", IMG_CARPETA);
    NodeId daily = t.addChild(news, "P2", "Daily", IMG_PAGINA);
    NodeId sub = t.addChild(news, "C3", "Sub", IMG_CARPETA);
    NodeId home = t.addChild(r, "P3", "Home", IMG_PAGINA);
    NodeId deep = t.addChild(sub, "P4", "Deep", IMG_PAGINA);
    NodeId empty = t.addChild(r, "C5", "Other", IMG_CARPETA);
    NodeId aard = t.addChild(r, "P5", "AARDVARK", IMG_PAGINA);
    NodeId inner = t.addChild(empty, "P6", "Inner", IMG_PAGINA);
    // Folders carry an empty tag with state digit 0.
    for (NodeId f : {news, sub, empty})
        t.setTag(f, "|||||0");
    t.setTag(daily, "http://daily.example/|d|k|n|old visit|2");
    t.setTag(home, "http://home.example/|home page|start|mentions zebra|never|0");
    t.setTag(deep, "file:///tmp/deep.html|||||1");
    t.setTag(aard, "http://aa.example/|||||2");
    t.setTag(inner, "http://inner.example/|||||0");
    // The encoded text that init writes as Tareas.mwl.
    return *encodeTareas(t);
}

// One caught launch, holding the address and the state digit passed with it. The defaulted == lets
// QCOMPARE compare whole lists.
struct Lanzamiento {
    QString address;
    int digito;
    bool operator==(const Lanzamiento&) const = default;
};

}  // namespace

class frmBuscarWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    // Settings read by both windows. init sets the data folder, language and window positions
    // before any window is built.
    Ejecucion run;
    test::DialogosDePrueba dialogos;
    // Built from run and dialogos, so it must stay declared after them.
    test::AperturaRegistrada paginas{run, dialogos};
    // The program's menu window, whose pop-ups the main window uses.
    std::unique_ptr<frmMenuPpal> menu;
    std::unique_ptr<frmPpal> ppal;
    // A QPointer, so a test can see the window's deletion as null.
    QPointer<frmBuscar> buscar;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QList<Lanzamiento> lanzados;

    QLineEdit* txt() { return buscar->findChild<QLineEdit*>(QStringLiteral("txtBuscar")); }
    QTreeView* lsv() { return buscar->findChild<QTreeView*>(QStringLiteral("lsvBuscar")); }
    QAction* boton(const char* clave) {
        return buscar->findChild<QToolBar*>(QStringLiteral("tlbBuscar"))
            ->findChild<QAction*>(QLatin1String(clave));
    }
    ResultadosBusquedaModel* modelo() { return buscar->modelo(); }
    // Keys of the result rows, in row order.
    QStringList claves() {
        QStringList r;
        for (int i = 0; i < modelo()->rowCount(); ++i)
            r << modelo()->clave(i);
        return r;
    }
    void buscarTexto(const char* texto) {
        txt()->setText(QString::fromUtf8(texto));
        QTest::keyClick(txt(), Qt::Key_Return);
    }
    // Gives -1 when the key is not among the results.
    int filaDe(const char* clave) { return claves().indexOf(QLatin1String(clave)); }
    // Clears the selection first, then selects whole rows by key.
    void seleccionar(std::initializer_list<const char*> cl) {
        lsv()->clearSelection();
        for (const char* c : cl)
            lsv()->selectionModel()->select(
                modelo()->index(filaDe(c), 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QPoint centro(const char* clave) {
        return lsv()->visualRect(modelo()->index(filaDe(clave), 0)).center();
    }
    NodeId nodo(const char* key) { return ppal->tree().find(key); }
    std::string visita(const char* key) {
        // The fifth tag field, the one that opening a page stamps.
        return tag::split(ppal->tree().node(nodo(key)).tag).at(4);
    }
    test::DialogosDePrueba::Caja ultimaCaja() {
        // Gives an empty Caja when no box has been shown.
        return dialogos.cajas.empty() ? test::DialogosDePrueba::Caja{} : dialogos.cajas.back();
    }

  private slots:
    void initTestCase() {}

    void init() {
        dir = std::make_unique<test::TempDir>();
        run.dataDir = dir->path();
        run.idiomaActual = "English";
        run.posVentanas[POS_PPAL] = {150, 150};
        run.posVentanas[POS_BUSCAR] = {600, 900};
        dir->write("Tareas.mwl", tareasDePrueba());
        run.dicOpciones.set("optIniPag", "0");
        dialogos.limpiar();
        lanzados.clear();
        // Default catcher, which closingStopsTheOpening replaces.
        paginas.alLanzar = ([this](const QString& a, int d) { lanzados.append({a, d}); });
        menu = std::make_unique<frmMenuPpal>(run, dialogos);
        ppal = std::make_unique<frmPpal>(run, dialogos, paginas, *menu);
        ppal->Cargar();
        ppal->show();
        QVERIFY(QTest::qWaitForWindowExposed(ppal.get()));
        // The window comes from the main toolbar's button.
        QAction* b = ppal->findChild<QToolBar*>(QStringLiteral("tlbHerramientas"))
                         ->findChild<QAction*>(QStringLiteral("Buscar"));
        QVERIFY(b->isEnabled());
        b->trigger();
        // abierto returns the instance opened by the trigger.
        buscar = frmBuscar::abierto();
        QVERIFY(buscar);
        QVERIFY(QTest::qWaitForWindowExposed(buscar.data()));
        tester = std::make_unique<QAbstractItemModelTester>(
            modelo(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup() {
        // The tester goes before the window whose model it watches, and the details window before
        // the main window.
        tester.reset();
        delete buscar.data();
        if (ppal && ppal->detalles())
            delete ppal->detalles();
        ppal.reset();
        dir.reset();
    }

    void loadsCaptionsAndOpensOnce() {
        QCOMPARE(buscar->windowTitle(), QStringLiteral("Search"));
        QCOMPARE(modelo()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Address"));
        QCOMPARE(boton("Buscar")->toolTip(), QStringLiteral("Search for the text"));
        // A second click of the main toolbar's button brings back the same window.
        QCOMPARE(frmBuscar::mostrar({run, dialogos, ppal->tareas(), *ppal}, menu->mnuLsvBuscar),
                 buscar.data());
        // Still one frmBuscar under the main window.
        QCOMPARE(ppal->findChildren<frmBuscar*>().size(), 1);
    }

    void search_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperadas");
        // Rows come in collection order. The root has no tag, so it matches only the empty text,
        // while | matches every tagged node, since tags are pipe-joined.
        QTest::newRow("word only in the notes") << "zebra" << sl({"P3"});
        QTest::newRow("lower case finds upper case") << "aardvark" << sl({"P5"});
        QTest::newRow("separator matches all")
            << "|" << sl({"C2", "P3", "C5", "P5", "P2", "C3", "P4", "P6"});
        QTest::newRow("empty text matches every node")
            << "" << sl({"CR", "C2", "P3", "C5", "P5", "P2", "C3", "P4", "P6"});
        QTest::newRow("maximised state digit") << "2" << sl({"P5", "P2"});
    }
    void search() {
        QFETCH(QString, texto);
        QFETCH(QStringList, esperadas);
        txt()->setText(texto);
        // A queued answer left unused shows that no box came up.
        dialogos.respuestas.push_back(QMessageBox::Ok);
        QTest::keyClick(txt(), Qt::Key_Return);
        QCOMPARE(claves(), esperadas);
        QVERIFY(dialogos.cajas.empty());
        // The box is enabled again once the search ends.
        QVERIFY(txt()->isEnabled());
    }

    void rowsCarryThePageListColumns() {
        buscarTexto("");
        const int raiz = filaDe("CR"), home = filaDe("P3"), news = filaDe("C2");
        QCOMPARE(modelo()->index(raiz, 0).data().toString(), QStringLiteral("My pages"));
        // The root has no tag, so every column after the name is empty.
        for (int c = 1; c < 7; ++c)
            QCOMPARE(modelo()->index(raiz, c).data().toString(), QString());
        QStringList fila;
        for (int c = 0; c < 7; ++c)
            fila << modelo()->index(home, c).data().toString();
        // Home's state digit 0 shows as Normal.
        QCOMPARE(fila, sl({"Home", "http://home.example/", "home page", "start", "mentions zebra",
                           "never", "Normal"}));
        // A folder shows no state but still has an icon.
        QCOMPARE(modelo()->index(news, 6).data().toString(), QString());
        QVERIFY(!modelo()->index(news, 0).data(Qt::DecorationRole).isNull());
    }

    void nothingFoundTellsSo() {
        // The queued Ok answers the information box.
        dialogos.respuestas.push_back(QMessageBox::Ok);
        buscarTexto("no such text");
        QCOMPARE(claves(), QStringList());
        QCOMPARE(ultimaCaja().icon, QMessageBox::Information);
        QCOMPARE(ultimaCaja().text, QStringLiteral("No entry holds that text."));
    }

    void searchButtonFollowsTheBox() {
        // The button is disabled while the box is empty.
        QVERIFY(!boton("Buscar")->isEnabled());
        QTest::keyClicks(txt(), QStringLiteral("Da"));
        QVERIFY(boton("Buscar")->isEnabled());
        boton("Buscar")->trigger();
        QCOMPARE(claves(), sl({"P2"}));
        txt()->clear();
        QVERIFY(!boton("Buscar")->isEnabled());
        // Enter still searches the empty box.
        QTest::keyClick(txt(), Qt::Key_Return);
        // All nine nodes match.
        QCOMPARE(claves().size(), 9);
    }

    // Closing the search window during the pauses ends its run of pages.
    void closingStopsTheOpening() {
        buscarTexto("");
        seleccionar({"P2", "P4", "P3"});
        // Closing from inside the first launch must keep the other two selected pages from
        // opening.
        paginas.alLanzar = [this](const QString& a, int d) {
            lanzados.append({a, d});
            buscar->close();
        };
        boton("Shell")->trigger();
        QCOMPARE(lanzados.size(), 1);
    }

    void openSelectedOpensOnlyThePages() {
        buscarTexto("");
        // The folder rows in the selection are skipped.
        seleccionar({"C2", "C3", "P2", "P4", "P3"});
        boton("Shell")->trigger();
        // In row order, each with its row's state.
        QCOMPARE(lanzados, (QList<Lanzamiento>{{QStringLiteral("http://home.example/"), 0},
                                               {QStringLiteral("http://daily.example/"), 2},
                                               {QStringLiteral("file:///tmp/deep.html"), 1}}));
        // Opened pages get their visit stamped, the others keep theirs.
        QVERIFY(visita("P3") != "never");
        QVERIFY(!visita("P3").empty());
        // P5 was not opened, so its empty visit field stays empty.
        QCOMPARE(visita("P5"), std::string());
    }

    void doubleClickEditsAFolderOrOpensPages() {
        buscarTexto("");
        // With several rows selected, a folder row cannot be edited.
        seleccionar({"C2", "C5"});
        // Setting the current index changes the selection, so the two rows are selected again
        // afterwards.
        lsv()->setCurrentIndex(modelo()->index(filaDe("C2"), 0));
        seleccionar({"C2", "C5"});
        dialogos.respuestas.push_back(QMessageBox::Ok);
        buscar->LanzarEditPorMenu();
        QCOMPARE(ultimaCaja().icon, QMessageBox::Warning);
        QCOMPARE(ultimaCaja().text, QStringLiteral("Choose a single row to edit."));
        // No details window was opened.
        QVERIFY(!ppal->detalles());

        // A page row opens.
        QTest::mouseClick(lsv()->viewport(), Qt::LeftButton, {}, centro("P5"));
        // The click first makes P5 the lone selected row, then the double click opens it.
        QTest::mouseDClick(lsv()->viewport(), Qt::LeftButton, {}, centro("P5"));
        QCOMPARE(lanzados, (QList<Lanzamiento>{{QStringLiteral("http://aa.example/"), 2}}));

        // A lone folder row is edited: the search window makes way.
        QTest::mouseClick(lsv()->viewport(), Qt::LeftButton, {}, centro("C5"));
        QTest::mouseDClick(lsv()->viewport(), Qt::LeftButton, {}, centro("C5"));
        QVERIFY(ppal->detalles());
        QCOMPARE(ppal->detalles()->ClaveActual, QStringLiteral("C5"));
        // Opening the details window deletes the search window, which turns the QPointer null.
        QTRY_VERIFY_WITH_TIMEOUT(!buscar, 5000);
    }

    void deleteAsksOnceAndStopsAtAGoneEntry() {
        buscarTexto("");
        seleccionar({"C2", "P3", "P2", "P6"});
        // One Yes answers the single confirmation, whose default button is No.
        dialogos.respuestas.push_back(QMessageBox::Yes);
        boton("Eliminar")->trigger();
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(ultimaCaja().icon, QMessageBox::Question);
        QCOMPARE(ultimaCaja().defaultButton, QMessageBox::No);
        // News went with Daily, Sub and Deep; Home went; the run stopped at
        // Daily's row, so Inner, further down, was not deleted.
        QCOMPARE(nodo("C2"), kNoNode);
        QCOMPARE(nodo("P4"), kNoNode);
        QCOMPARE(nodo("P3"), kNoNode);
        QVERIFY(nodo("P6") != kNoNode);
        QCOMPARE(claves(), sl({"CR", "C5", "P5", "P2", "C3", "P4", "P6"}));
        // The tree is marked as changed and the window stays open.
        QVERIFY(ppal->tareas().flgTrvSucio());
        QVERIFY(buscar->isVisible());
    }

    void keysAndMenu() {
        buscarTexto("");
        lsv()->setFocus();
        // Ctrl+A selects all nine rows.
        QTest::keyClick(lsv(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(lsv()->selectionModel()->selectedRows().size(), 9);
        dialogos.respuestas.push_back(QMessageBox::Ok);
        // Ctrl+Insert tries to edit, and is refused with several rows selected.
        QTest::keyClick(lsv(), Qt::Key_Insert, Qt::ControlModifier);
        QCOMPARE(ultimaCaja().text, QStringLiteral("Choose a single row to edit."));
        dialogos.respuestas.push_back(QMessageBox::No);
        // Shift+Delete asks first, and the No answer keeps every row.
        QTest::keyClick(lsv(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(ultimaCaja().title, QStringLiteral("Delete"));
        QCOMPARE(claves().size(), 9);
        QVERIFY(nodo("C2") != kNoNode);

        // A right press selects the row alone and pops the menu up.
        QTest::mousePress(lsv()->viewport(), Qt::RightButton, {}, centro("P3"));
        QMenu* m = buscar->menu();
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), 5000);
        QCOMPARE(m->defaultAction()->objectName(), QStringLiteral("mnuLanzarEdit"));
        QCOMPARE(lsv()->selectionModel()->selectedRows().size(), 1);
        m->hide();
        // Again at once: Qt makes the second press a double click.
        test::clicDerecho(lsv(), lsv()->indexAt(centro("P3")), true);
        QTRY_VERIFY_WITH_TIMEOUT(m->isVisible(), 5000);
        m->hide();
        // The default action opens the selected page with its state digit 0.
        m->findChild<QAction*>(QStringLiteral("mnuLanzarEdit"))->trigger();
        QCOMPARE(lanzados, (QList<Lanzamiento>{{QStringLiteral("http://home.example/"), 0}}));
        // This menu entry selects every row again.
        m->findChild<QAction*>(QStringLiteral("mnuSelTodo2"))->trigger();
        QCOMPARE(lsv()->selectionModel()->selectedRows().size(), 9);
    }
};

QTEST_MAIN(frmBuscarWidgetTest)
#include "frmBuscarWidgetTest.moc"
