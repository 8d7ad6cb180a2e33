/*
 * Drives the main window as a live widget, against a fixture tree written to Tareas.mwl in a new
 * temporary data directory before every test. Each test starts from init, which builds the menu
 * window and then the main window, loads the file, attaches a QAbstractItemModelTester to the tree
 * model and the list model, and shows the window so clicks land on real row rectangles. Message
 * boxes, folder and file dialogs never block: the test queues answers in the dialog double
 * beforehand and reads back what each box said. Page launches are recorded as address and digit
 * pairs instead of starting a browser. Saving is driven by feeding clock values to tickTeclado and
 * reading the file back.
 */
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/resource.h>
#include <csignal>

#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/AperturaPaginas.h"
#include "import/ImportacionVentanas.h"
#include "support/AperturaRegistrada.h"
#include "support/ClicDerecho.h"
#include "support/DialogosDePrueba.h"
#include "support/TempDir.h"
#include "tree/ImagenesArbol.h"
#include "tree/PageListModel.h"
#include "tree/Tag.h"
#include "tree/TaskStore.h"
#include "tree/TaskTreeModel.h"
#include "tree/frmDetalles.h"

using namespace tarvelo;

namespace {

// Builds a QStringList from UTF-8 literals, so expected list rows can be written inline in
// QCOMPARE.
QStringList sl(std::initializer_list<const char*> texts) {
    QStringList r;
    for (const char* t : texts)
        r << QString::fromUtf8(t);
    return r;
}

// One recorded page launch. Two constructors let brace lists of string literals build a QList of
// them, and the defaulted equality lets QCOMPARE compare whole lists. The digit matches the last
// tag field of the page opened: Daily ends in 2 and launches with 2, Deep ends in 1 and launches
// with 1.
struct Lanzamiento {
    Lanzamiento(QString a, int d) : address(std::move(a)), digito(d) {}
    Lanzamiento(const char* a, int d) : address(QString::fromUtf8(a)), digito(d) {}
    QString address;
    int digito;
    bool operator==(const Lanzamiento&) const = default;
};

// My pages
//   News (C2, expanded): Daily (P2, ticked), Sub (C3, expanded): Deep (P4, ticked)
//   Home (P3)
//   Empty (C5)
//   Aardvark (P5, ticked; added last, so last in collection order)
std::string tareasDePrueba() {
    // Builds the fixture tree in memory and encodes it into the bytes written as Tareas.mwl. Tags
    // hold six fields split by '|', as the tests read them: address, description, keywords,
    // observations, last visit, and the size index shown in the details window's combo.
    TaskTree t;
    // Keys are the handle every test uses through nodo(): CR for the root, C for folders, P for
    // pages.
    NodeId r = t.addRoot("CR", "My pages", IMG_RAIZ);
    NodeId news = t.addChild(r, "C2", "News", IMG_CARPETA);
    NodeId daily = t.addChild(news, "P2", "Daily", IMG_PAGINA_MARCADA);
    NodeId sub = t.addChild(news, "C3", "Sub", IMG_CARPETA);
    NodeId home = t.addChild(r, "P3", "Home", IMG_PAGINA);
    NodeId deep = t.addChild(sub, "P4", "Deep", IMG_PAGINA_MARCADA);
    NodeId empty = t.addChild(r, "C5", "Empty", IMG_CARPETA);
    NodeId aard = t.addChild(r, "P5", "Aardvark", IMG_PAGINA_MARCADA);
    // Folders carry six empty fields except the size 2, and the open-folder picture while
    // expanded.
    for (NodeId f : {news, sub, empty}) {
        t.setTag(f, "|||||2");
        t.setExpandedImage(f, IMG_CARPETA_ABIERTA);
    }
    // Home's observations hold a CRLF line break and its last visit reads "never", which later
    // tests look for to tell whether a visit was stamped.
    t.setTag(daily, "http://daily.example/|d|k|n|old visit|2");
    t.setTag(home, "http://home.example/|home page|start|line 1\r\nline 2|never|0");
    t.setTag(deep, "file:///tmp/deep page.html|||||1");
    t.setTag(aard, "http://aardvark.example/|||||0");
    // Only the three pages drawn with the ticked picture are ticked, so the picture and the tick
    // agree at load.
    for (NodeId p : {daily, deep, aard})
        t.setChecked(p, true);
    // The root, News and Sub start expanded, so every node except those under Empty has a visible
    // row that clic can hit by its rectangle.
    for (NodeId f : {r, news, sub})
        t.setExpanded(f, true);
    // The encoding is dereferenced without a check: the fixture is expected always to encode.
    return *encodeTareas(t);
}

// While it lives, files the process writes cannot grow past the limit: a save
// then fails as on a full disk (SIGXFSZ ignored, so the write reports EFBIG).
class LimiteArchivo {
  public:
    // SIGXFSZ is ignored before the limit drops, so a write past the limit fails with EFBIG
    // instead of killing the test process. The previous handler is kept for the destructor.
    explicit LimiteArchivo(rlim_t bytes) {
        anterior_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &limite_);
        rlimit nuevo = limite_;
        // Only the soft limit is lowered; the hard limit stays, so the destructor may raise the
        // soft limit back without privileges.
        nuevo.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &nuevo);
    }
    // The limit is restored before the handler, so no write made while the old handler is back can
    // still run into the low limit.
    ~LimiteArchivo() {
        ::setrlimit(RLIMIT_FSIZE, &limite_);
        std::signal(SIGXFSZ, anterior_);
    }
    // Copies are forbidden: each copy would restore the same limit and handler a second time.
    LimiteArchivo(const LimiteArchivo&) = delete;
    LimiteArchivo& operator=(const LimiteArchivo&) = delete;

  private:
    // The limits in force when the object was built, put back on destruction.
    rlimit limite_{};
    // The SIGXFSZ handler in force before construction.
    void (*anterior_)(int) = nullptr;
};

}  // namespace

// Holds the state each test rebuilds in init and clears in cleanup, with helpers that find widgets
// by object name and drive them with real mouse and key events.
class frmPpalWidgetTest : public QObject {
    Q_OBJECT

    Ejecucion run;
    // Records every message box in cajas and takes the answers, folders and file names the tests
    // queue beforehand; tests push the answer before the call that asks.
    test::DialogosDePrueba dialogos;
    // Opens pages by calling the alLanzar hook, which init points at lanzados, instead of starting
    // a browser.
    test::AperturaRegistrada paginas{run, dialogos};
    // A fresh data directory per test, so a file one test writes or damages never reaches the
    // next.
    std::unique_ptr<test::TempDir> dir;
    // The program's menu window, whose pop-ups the main window uses.
    std::unique_ptr<frmMenuPpal> menu;
    // Declared after menu so it is destroyed first: the main window is built with a reference to
    // the menu window, which must outlive it.
    std::unique_ptr<frmPpal> ppal;
    // Both models are checked through every flow of the window.
    std::unique_ptr<QAbstractItemModelTester> testerArbol, testerLista;
    // Every launch since the last init, in order.
    QList<Lanzamiento> lanzados;

    // Looked up by name at each call, so the helpers keep working after a test unloads and reloads
    // the window.
    QTreeView* trv() { return ppal->findChild<QTreeView*>(QStringLiteral("trvTareas")); }
    QTreeView* lsv() { return ppal->findChild<QTreeView*>(QStringLiteral("lsvTareas")); }
    QLineEdit* txtDescrip() { return ppal->findChild<QLineEdit*>(QStringLiteral("txtDescrip")); }
    QLineEdit* txtUrl() { return ppal->findChild<QLineEdit*>(QStringLiteral("txtUrl")); }
    QPushButton* cmdIr() { return ppal->findChild<QPushButton*>(QStringLiteral("cmdIr")); }
    TaskTree& tree() { return ppal->tree(); }
    // Returns kNoNode for a key not in the tree, which the deletion tests compare against.
    NodeId nodo(const char* key) { return tree().find(key); }
    // Maps a key to the tree model's index, so clicks and setData reach the row of that node.
    QModelIndex indice(const char* key) { return ppal->modeloArbol()->indexOf(nodo(key)); }

    // Clicks the centre of the node's row in the tree's viewport. The node must have a visible
    // row: a hidden row has an empty rectangle and the click would miss.
    void clic(const char* key, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(trv()->viewport(), b, {}, trv()->visualRect(indice(key)).center());
    }
    // A single click comes first, so the view gets the press and release a real double click
    // starts with before the double-click event.
    void dobleClic(const char* key) {
        clic(key);
        QTest::mouseDClick(trv()->viewport(), Qt::LeftButton, {},
                           trv()->visualRect(indice(key)).center());
    }
    // Column 0 of every list row, top to bottom, as the list model holds them.
    QStringList filas() {
        QStringList r;
        for (int i = 0; i < ppal->modeloLista()->rowCount(); ++i)
            r << ppal->modeloLista()->index(i, 0).data().toString();
        return r;
    }
    // Empty unless exactly one row is selected, so a test can tell no selection from several.
    QString filaSeleccionada() {
        const QModelIndexList s = lsv()->selectionModel()->selectedRows();
        return s.size() == 1 ? s.first().data().toString() : QString();
    }
    // Field i of the node's tag; at() throws if the tag has fewer fields.
    QString campoTag(const char* key, int i) {
        return QString::fromStdString(tag::split(tree().node(nodo(key)).tag).at(i));
    }
    // Answers the next message box and returns what it said.
    test::DialogosDePrueba::Caja ultimaCaja() {
        // With no box shown yet this yields a default Caja, so a comparison fails instead of
        // reading past an empty list.
        return dialogos.cajas.empty() ? test::DialogosDePrueba::Caja{} : dialogos.cajas.back();
    }
    // The menu window is made first because the main window takes it by reference. The testers
    // attach after Cargar so they watch the loaded models through every later change, and the wait
    // for exposure lets row rectangles and clicks work.
    void cargar() {
        menu = std::make_unique<frmMenuPpal>(run, dialogos);
        ppal = std::make_unique<frmPpal>(run, dialogos, paginas, *menu);
        ppal->Cargar();
        // In QtTest mode a model that breaks the item-model rules fails the running test.
        const auto modo = QAbstractItemModelTester::FailureReportingMode::QtTest;
        testerArbol = std::make_unique<QAbstractItemModelTester>(ppal->modeloArbol(), modo);
        testerLista = std::make_unique<QAbstractItemModelTester>(ppal->modeloLista(), modo);
        ppal->show();
        QVERIFY(QTest::qWaitForWindowExposed(ppal.get()));
    }
    // Null when no details window is open; many tests wait for it to turn null after an accept or
    // a close.
    frmDetalles* detalles() { return ppal->detalles(); }
    // The testers go before the window because they watch its models; the menu window stays until
    // the next cargar replaces it.
    void descargar() {
        testerArbol.reset();
        testerLista.reset();
        ppal.reset();
    }
    // First item anywhere in the widget tree whose text matches exactly, or null.
    static QTreeWidgetItem* item(QTreeWidget* t, const char* text) {
        const auto found =
            t->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Finds a named child of any widget, mostly the boxes and buttons of the details window.
    template <typename T>
    T* en(QWidget* w, const char* name) {
        return w->findChild<T*>(QString::fromUtf8(name));
    }

  private slots:
    void initTestCase() {
        // A box no test expected is answered by default instead of waiting.
    }

    // The main window is saved at 150,150; the language is English; the fixture file is in place.
    void init() {
        dir = std::make_unique<test::TempDir>();
        run.dataDir = dir->path();
        run.idiomaActual = "English";
        run.posVentanas[POS_PPAL] = {150, 150};
        dir->write("Tareas.mwl", tareasDePrueba());
        // With optIniPag at 0 a load opens no ticked pages; a load with it at 1 launches all three
        // fixture pages.
        run.dicOpciones.set("optIniPag", "0");
        dialogos.limpiar();
        lanzados.clear();
        // Records each launch instead of opening anything; tests may swap this hook for one that
        // also acts.
        paginas.alLanzar = ([this](const QString& a, int d) { lanzados.append({a, d}); });
        // The pointer rests inside the window, which thus stays extended.
        QCursor::setPos(QPoint(100, 300));
        // Loads last, so the window reads the file, the position and the options set above.
        cargar();
    }

    void cleanup() {
        // A details window left open by a test is deleted explicitly before the main window is
        // unloaded.
        if (ppal && ppal->detalles())
            delete ppal->detalles();
        descargar();
        // The temporary directory goes only after the window that writes into it.
        dir.reset();
    }

    // At load the root is selected and listed, folders before pages and each group alphabetical:
    // Empty, News, then Aardvark, Home.
    void loadListsTheRootWithFoldersFirst() {
        QCOMPARE(ppal->windowTitle(), QStringLiteral("Tarvelo"));
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("CR"));
        QCOMPARE(txtDescrip()->text(), QStringLiteral("My pages"));
        QCOMPARE(filas(), sl({"Empty", "News", "Aardvark", "Home"}));
        QCOMPARE(ppal->modeloLista()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Name"));
        // Home: window state 0 in the last column, in the language's words.
        QCOMPARE(ppal->modeloLista()->index(3, 6).data().toString(), QStringLiteral("Normal"));
        QVERIFY(trv()->isExpanded(indice("C2")));
        // The window's bottom edge lies 500 twips above the bottom of the screen.
        const int fondo = ppal->screen()->geometry().height() - (ppal->y() + ppal->height());
        QVERIFY2(std::abs(fondo - 500 * ppal->logicalDpiY() / 1440) <= 1,
                 qPrintable(QString::number(fondo)));
    }

    // The tree and the list follow each other whichever of them is clicked.
    void clicksKeepTreeAndListInStep() {
        clic("P4");  // a page: its folder is listed, its row selected
        QCOMPARE(txtDescrip()->text(), QStringLiteral("Sub"));
        QCOMPARE(filas(), sl({"Deep"}));
        QCOMPARE(filaSeleccionada(), QStringLiteral("Deep"));
        QCOMPARE(ppal->strNodoActual(), QStringLiteral("P4"));

        // A folder lists its own children, folders first: Sub is a folder yet follows Daily only
        // because both groups are sorted and Sub is the single folder here.
        clic("C2");
        QCOMPARE(txtDescrip()->text(), QStringLiteral("News"));
        QCOMPARE(filas(), sl({"Daily", "Sub"}));
        clic("C5");
        QCOMPARE(filas(), QStringList());

        // A row click selects the tree node; the list stays and so does the
        // current node.
        clic("CR");
        // Row 3 under the root is Home, the second page after the two folders.
        const QModelIndex home = ppal->modeloLista()->index(3, 0);
        QTest::mouseClick(lsv()->viewport(), Qt::LeftButton, {}, lsv()->visualRect(home).center());
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("P3"));
        QCOMPARE(filas().size(), 4);
        QCOMPARE(ppal->strNodoActual(), QStringLiteral("CR"));

        // Typing in the box renames the folder of the selected page, not the
        // page, and marks the tree as changed.
        clic("P2");
        // Selecting all first makes the typing replace the whole name instead of appending to it.
        txtDescrip()->selectAll();
        QTest::keyClicks(txtDescrip(), QStringLiteral("Journal"));
        QCOMPARE(QString::fromStdString(tree().node(nodo("C2")).text), QStringLiteral("Journal"));
        QCOMPARE(QString::fromStdString(tree().node(nodo("P2")).text), QStringLiteral("Daily"));
        QVERIFY(ppal->tareas().flgTrvSucio());
        // Enter in the box moves on to the page list.
        QTest::keyClick(txtDescrip(), Qt::Key_Return);
        QCOMPARE(ppal->focusWidget(), lsv());

        // A press on empty tree area forgets the current node.
        QTest::mouseClick(trv()->viewport(), Qt::LeftButton, {},
                          QPoint(5, trv()->viewport()->height() - 3));
        QCOMPARE(ppal->strNodoActual(), QString());
    }

    // The folder-name box names the folder the list shows, and the list shows
    // the selected folder (or the selected page's folder), whatever moved the
    // selection; typing in the box renames exactly the folder it names.
    void boxAndListFollowTheSelection() {
        // The node's current name, read straight from the tree.
        auto nombre = [this](const char* key) {
            return QString::fromStdString(tree().node(nodo(key)).text);
        };
        // The rule the test checks after every move: some folder is listed, the box shows exactly
        // its name, and the selected node is that folder or one of its direct children.
        auto enPaso = [this] {
            const NodeId sel = nodo(ppal->claveNodoSeleccionado().toUtf8().constData());
            const NodeId listada = ppal->modeloLista()->carpeta();
            return listada != kNoNode &&
                   txtDescrip()->text() == QString::fromStdString(tree().node(listada).text) &&
                   (sel == listada || tree().node(sel).parent == listada);
        };

        // The arrow keys: Empty, News, then News's page Daily.
        clic("CR");
        trv()->setFocus();
        // QTRY_ polls until its timeout, so a list or box updated on a later event is still seen.
        QTest::keyClick(trv(), Qt::Key_Down);
        QTRY_COMPARE(txtDescrip()->text(), QStringLiteral("Empty"));
        QCOMPARE(filas(), QStringList());
        QTest::keyClick(trv(), Qt::Key_Down);
        QTRY_COMPARE(txtDescrip()->text(), QStringLiteral("News"));
        QCOMPARE(filas(), sl({"Daily", "Sub"}));
        QTest::keyClick(trv(), Qt::Key_Down);
        QTRY_COMPARE(filaSeleccionada(), QStringLiteral("Daily"));
        QCOMPARE(txtDescrip()->text(), QStringLiteral("News"));
        QCOMPARE(ppal->strNodoActual(), QStringLiteral("P2"));
        // The box shows News because Daily's folder is listed, so typing renames News and no other
        // node.
        txtDescrip()->selectAll();
        QTest::keyClicks(txtDescrip(), QStringLiteral("Journal"));
        QCOMPARE(nombre("C2"), QStringLiteral("Journal"));
        QCOMPARE(nombre("C5"), QStringLiteral("Empty"));
        QCOMPARE(nombre("CR"), QStringLiteral("My pages"));

        // A folder row clicked in the list: the tree selects that folder, the
        // list and the box stay on the listed one, and typing renames that.
        clic("CR");
        // After the rename the root lists Empty, Journal, Aardvark, Home, so row 1 is Journal.
        const QModelIndex journal = ppal->modeloLista()->index(1, 0);
        QTest::mouseClick(lsv()->viewport(), Qt::LeftButton, {},
                          lsv()->visualRect(journal).center());
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("C2"));
        // Without a select-all the text is appended to what the box shows, "My pages", so the root
        // becomes "My pages!".
        QTest::keyClicks(txtDescrip(), QStringLiteral("!"));
        QCOMPARE(nombre("CR"), QStringLiteral("My pages!"));
        QCOMPARE(nombre("C2"), QStringLiteral("Journal"));

        // An import: its folder is selected, listed and named in the box.
        dialogos.carpetas.push_back(
            QString::fromStdString(test::dataFile("import/netscape").string()));
        ppal->Submenues(QStringLiteral("Bookmarks"));
        // The import leaves its new folder selected, directly under the root and holding
        // something.
        const NodeId importada = nodo(ppal->claveNodoSeleccionado().toUtf8().constData());
        QCOMPARE(tree().node(importada).parent, tree().root());
        QVERIFY(!tree().node(importada).children.empty());
        QTRY_VERIFY(enPaso());
        QCOMPARE(ppal->modeloLista()->carpeta(), importada);

        // A deleted folder: the tree selects a neighbour, the list follows.
        clic("C5");
        // Yes answers the deletion question, so the folder really goes.
        dialogos.respuestas.push_back(QMessageBox::Yes);
        QTest::keyClick(trv(), Qt::Key_Delete);
        QCOMPARE(nodo("C5"), kNoNode);
        QTRY_VERIFY(enPaso());

        // A folder made with Shift+Insert, its place chosen with the keys in
        // the details window's tree: the new folder is selected and listed.
        clic("C2");
        // Shift+Insert opens the details window to make a folder, as the key table checks.
        QTest::keyClick(trv(), Qt::Key_Insert, Qt::ShiftModifier);
        frmDetalles* d = detalles();
        QVERIFY(d);
        auto* copia = en<QTreeWidget>(d, "trv");
        copia->setFocus();
        QTest::keyClick(copia, Qt::Key_Down);  // My pages!
        QTest::keyClick(copia, Qt::Key_Down);  // Journal
        // The chosen place shows as names joined by backslashes, from the root down.
        QCOMPARE(en<QLineEdit>(d, "txtCarpetaSel")->text(), QStringLiteral("My pages!\\Journal"));
        QCOMPARE(d->focusWidget(), copia);
        QTest::keyClicks(en<QLineEdit>(d, "txtNombre"), QStringLiteral("Work"));
        // Enter in the name box accepts the details window.
        QTest::keyClick(en<QLineEdit>(d, "txtNombre"), Qt::Key_Return);
        QTRY_VERIFY(!detalles());
        const QByteArray nueva = ppal->claveNodoSeleccionado().toUtf8();
        // The new folder sits under C2, the place chosen in the copy.
        QCOMPARE(tree().node(tree().node(nodo(nueva.constData())).parent).key, std::string("C2"));
        QTRY_VERIFY(enPaso());
        QCOMPARE(txtDescrip()->text(), QStringLiteral("Work"));
        // The box names the new folder, so the typed X goes to it and C2 keeps its name.
        QTest::keyClicks(txtDescrip(), QStringLiteral("X"));
        QCOMPARE(nombre(nueva.constData()), QStringLiteral("WorkX"));
        QCOMPARE(nombre("C2"), QStringLiteral("Journal"));
    }

    // The bar lies whole on the screen: at a load from a saved place beyond
    // it, and once a move past its edge has come to rest.
    void theBarStaysWholeOnTheScreen() {
        // Unloads, then saves a position far below any screen before loading again.
        descargar();
        run.posVentanas[POS_PPAL] = {150, 60000};
        // The pointer rests where the window will be, which thus stays extended.
        const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
        // The pointer is moved to the right edge, inside where the window lands, so the window
        // stays extended.
        QCursor::setPos(pantalla.right() - 20, 300);
        cargar();
        QVERIFY(pantalla.contains(ppal->geometry()));
        // Moves the window partly past the right edge; within 30 seconds it must be back whole on
        // the screen.
        ppal->move(pantalla.right() - 40, 200);
        QTRY_VERIFY_WITH_TIMEOUT(pantalla.contains(ppal->geometry()), 30000);
        // Extended, it still reaches down to the margin above the bottom.
        const int fondo = pantalla.height() - (ppal->y() + ppal->height());
        QVERIFY2(std::abs(fondo - 500 * ppal->logicalDpiY() / 1440) <= 1,
                 qPrintable(QString::number(fondo)));
    }

    // More ticked pages than the limit are asked for first; No opens none.
    void manyTickedPagesAreAskedForFirst() {
        // Twenty more ticked pages, P10 to P29, make 3 + 20 = 23, more than the limit that makes
        // the window ask.
        for (int i = 0; i < 20; ++i) {
            const std::string clave = "P" + std::to_string(10 + i);
            const NodeId p = tree().addChild(tree().root(), clave, clave, IMG_PAGINA);
            // Five separators give the six fields: address, three empty, last visit, size.
            tree().setTag(p, "http://many.example/" + clave + "||||never|0");
            tree().setChecked(p, true);
        }
        // No first, then Yes; lanzados is cleared before each pass so each count stands alone.
        for (auto respuesta : {QMessageBox::No, QMessageBox::Yes}) {
            lanzados.clear();
            dialogos.respuestas.push_back(respuesta);
            ppal->AbrirPaginasMarcadas();
            QCOMPARE(ultimaCaja().text, QStringLiteral("Open 23 pages at once, each in a browser "
                                                       "window of its own?"));
            QCOMPARE(ultimaCaja().icon, QMessageBox::Question);
            QCOMPARE(lanzados.size(), respuesta == QMessageBox::Yes ? 23 : 0);
        }
    }

    // A first load without a task file makes the file, empty.
    void aMissingTaskFileIsMadeAtLoad() {
        // Unloads and removes the task file before loading again.
        descargar();
        std::filesystem::remove(dir->path() / "Tareas.mwl");
        cargar();
        QVERIFY(std::filesystem::exists(dir->path() / "Tareas.mwl"));
        // The file made at load is empty, and so is the root's list.
        QCOMPARE(dir->read("Tareas.mwl"), std::string());
        QCOMPARE(filas(), QStringList());
    }

    // Archive is appended third, after Daily and Sub. Collapsing and expanding News reorders its
    // children, folders first and alphabetical: Archive, Sub, Daily.
    void expandingAFolderOrdersItsChildren() {
        tree().addChild(nodo("C2"), "C6", "Archive", IMG_CARPETA);
        QCOMPARE(ppal->modeloArbol()->index(2, 0, indice("C2")).data().toString(),
                 QStringLiteral("Archive"));
        trv()->collapse(indice("C2"));
        trv()->expand(indice("C2"));
        QCOMPARE(ppal->modeloArbol()->index(0, 0, indice("C2")).data().toString(),
                 QStringLiteral("Archive"));
    }

    void checkingCascadesDownTheBranch() {
        // Clearing the tick through the model goes down the whole branch, gives the pages back the
        // plain picture, marks the tree changed, and selects and lists News with no row selected.
        ppal->modeloArbol()->setData(indice("C2"), Qt::Unchecked, Qt::CheckStateRole);
        for (const char* k : {"C2", "P2", "C3", "P4"})
            QVERIFY(!tree().node(nodo(k)).checked);
        QCOMPARE(tree().node(nodo("P2")).image, int(IMG_PAGINA));
        QCOMPARE(tree().node(nodo("C3")).image, int(IMG_CARPETA));
        QVERIFY(ppal->tareas().flgTrvSucio());
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("C2"));
        QCOMPARE(ppal->strNodoActual(), QStringLiteral("C2"));
        QCOMPARE(filas(), sl({"Daily", "Sub"}));
        QCOMPARE(filaSeleccionada(), QString());

        // An opened page shows 5 until its branch is cleared.
        dobleClic("P3");
        QCOMPARE(tree().node(nodo("P3")).image, int(IMG_PAGINA_MARCADA));
        // Ticking the root ticks every node; ticked pages keep the ticked picture while the folder
        // Empty keeps the folder picture.
        ppal->modeloArbol()->setData(indice("CR"), Qt::Checked, Qt::CheckStateRole);
        for (const char* k : {"CR", "C2", "P2", "C3", "P4", "P3", "C5"})
            QVERIFY(tree().node(nodo(k)).checked);
        QCOMPARE(tree().node(nodo("P4")).image, int(IMG_PAGINA_MARCADA));
        QCOMPARE(tree().node(nodo("C5")).image, int(IMG_CARPETA));
        // Clearing the root's branch takes the ticked picture off Home too.
        ppal->modeloArbol()->setData(indice("CR"), Qt::Unchecked, Qt::CheckStateRole);
        QCOMPARE(tree().node(nodo("P3")).image, int(IMG_PAGINA));
    }

    // Insert alone makes a page, with Shift a folder, with Ctrl edits the page; Alt and Ctrl+Shift
    // open nothing, shown by an empty action.
    void keyTable_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("accion");  // details window opened, or "" for none
        QTest::addColumn<QString>("tipo");
        QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << QStringLiteral("Alta")
                                << QStringLiteral("P");
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier)
                                      << QStringLiteral("Alta") << QStringLiteral("C");
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << int(Qt::ControlModifier)
                                     << QStringLiteral("Edición") << QStringLiteral("P");
        QTest::newRow("Alt+Insert") << int(Qt::Key_Insert) << int(Qt::AltModifier)
                                    << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("Ctrl+Shift+Insert")
            << int(Qt::Key_Insert) << int(Qt::ControlModifier | Qt::ShiftModifier)
            << QStringLiteral("") << QStringLiteral("");
    }

    void keyTable() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, accion);
        QFETCH(QString, tipo);
        // Each row runs on both views. A click on Home selects its row in the list too, so the
        // list's key press has a current page.
        for (QTreeView* v : {trv(), lsv()}) {
            clic("P3");
            if (v == lsv())
                lsv()->setFocus();
            QTest::keyClick(v, Qt::Key(key), Qt::KeyboardModifiers(mods));
            // Compares an empty action when no window opened, so the rows that open nothing pass
            // here.
            QCOMPARE(detalles() ? detalles()->Accion : QString(), accion);
            if (!detalles())
                continue;
            QCOMPARE(detalles()->TipoACrear, tipo);
            // Closed and waited for, so the second view starts with no details window.
            detalles()->close();
            QTRY_VERIFY(!detalles());
        }
    }

    // Shift+Delete still asks; No leaves Home in place and exactly one box was shown.
    void deleteKeyAsksEvenWithModifiers() {
        clic("P3");
        dialogos.respuestas.push_back(QMessageBox::No);
        QTest::keyClick(trv(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(dialogos.cajas.size(), size_t(1));
        QVERIFY(nodo("P3") != kNoNode);
    }

    void popUpMenus() {
        // A right click on a page sets the current node and shows the tree menu with the launch
        // entry as its default.
        clic("P3", Qt::RightButton);
        QMenu* m = ppal->menuArbol();
        QTRY_VERIFY(m->isVisible());
        auto accion = [](QMenu* menu, const char* name) {
            return menu->findChild<QAction*>(QString::fromUtf8(name));
        };
        QVERIFY(accion(m, "mnuLanzarUrl")->isVisible());
        QCOMPARE(m->defaultAction(), accion(m, "mnuLanzarUrl"));
        QCOMPARE(ppal->strNodoActual(), QStringLiteral("P3"));
        m->close();

        // Again at once: Qt makes the second press a double click.
        test::clicDerecho(trv(), indice("P3"), true);
        QTRY_VERIFY(m->isVisible());
        m->close();

        // On a folder the launch entry and its separator are hidden, editing is the default, and
        // the right click selects the folder.
        clic("C5", Qt::RightButton);
        QTRY_VERIFY(m->isVisible());
        QVERIFY(!accion(m, "mnuLanzarUrl")->isVisible());
        QVERIFY(!accion(m, "mnuSep4")->isVisible());
        QCOMPARE(m->defaultAction(), accion(m, "mnuEdición"));
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("C5"));
        m->close();

        // The root: no menu, and the selection stays.
        clic("CR", Qt::RightButton);
        // Lets any pending pop-up appear, so the check that no menu shows means something.
        QCoreApplication::processEvents();
        QVERIFY(!m->isVisible());
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("C5"));

        QMenu* l = ppal->menuLista();
        clic("CR");
        // Row 1 under the root is News; a right click on it selects C2 in the tree and shows the
        // list menu with its own editing default.
        QTest::mouseClick(lsv()->viewport(), Qt::RightButton, {},
                          lsv()->visualRect(ppal->modeloLista()->index(1, 0)).center());
        QTRY_VERIFY(l->isVisible());
        QCOMPARE(l->defaultAction(), accion(l, "mnuEdición2"));
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("C2"));
        l->close();
        test::clicDerecho(lsv(), ppal->modeloLista()->index(1, 0), true);
        QTRY_VERIFY(l->isVisible());
        l->close();
    }

    void newPageNeedsAFolderThenGetsTheNextKey() {
        // Opens the creation window for a page with the address already filled in.
        ppal->Nueva(QStringLiteral("P"), QStringLiteral("http://new.example/"));
        frmDetalles* d = detalles();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("New page"));
        // The boxes start empty, with the language's hints; the last visit
        // shows the text the entry is saved with.
        QVERIFY(en<QLineEdit>(d, "txtNombre")->text().isEmpty());
        QCOMPARE(en<QLineEdit>(d, "txtNombre")->placeholderText(),
                 QStringLiteral("Name of the new page or folder"));
        QVERIFY(en<QPlainTextEdit>(d, "txtObs")->toPlainText().isEmpty());
        QCOMPARE(en<QLabel>(d, "lblUltimaVisitaDat")->text(), QStringLiteral("Not visited yet"));
        // Tab goes on from the description to the keywords.
        en<QPlainTextEdit>(d, "txtDescrip")->setFocus();
        QTest::keyClick(en<QPlainTextEdit>(d, "txtDescrip"), Qt::Key_Tab);
        QCOMPARE(d->focusWidget(), en<QLineEdit>(d, "txtClaves"));
        QVERIFY(en<QPlainTextEdit>(d, "txtDescrip")->toPlainText().isEmpty());
        QCOMPARE(en<QLineEdit>(d, "txtURL")->text(), QStringLiteral("http://new.example/"));
        // The size combo starts at index 2, which a saved page keeps as its tag's last field.
        QCOMPARE(en<QComboBox>(d, "cmbTamaño")->currentIndex(), 2);
        auto* trvCopia = en<QTreeWidget>(d, "trv");
        // Folders only in the copy of a creation.
        QCOMPARE(trvCopia->topLevelItem(0)->childCount(), 2);

        // A second window is refused while this one is open.
        dialogos.respuestas.push_back(QMessageBox::Ok);
        ppal->Nueva(QStringLiteral("C"), QString());
        QCOMPARE(ultimaCaja().title, QStringLiteral("New entry"));
        QCOMPARE(detalles(), d);

        // A name alone is not enough: without a folder chosen the accept shows "Missing details"
        // and leaves the tree unchanged.
        en<QLineEdit>(d, "txtNombre")->setText(QStringLiteral("Fresh"));
        dialogos.respuestas.push_back(QMessageBox::Ok);
        en<QPushButton>(d, "cmdAceptar")->click();
        QCOMPARE(ultimaCaja().title, QStringLiteral("Missing details"));  // message 31
        QVERIFY(!ppal->tareas().flgTrvSucio());  // a refused entry changes nothing
        QCOMPARE(detalles(), d);

        // Clicking a page of the copy would choose its folder; here the
        // copy holds folders only, so click "Sub" under "News".
        QTreeWidgetItem* news = item(trvCopia, "News");
        QCOMPARE(news->parent(), trvCopia->topLevelItem(0));
        trvCopia->expandItem(news);
        QTreeWidgetItem* sub = item(trvCopia, "Sub");
        QCOMPARE(sub->parent(), news);
        // Clicking Sub chooses it as the place, fills the path box and moves focus to the name
        // box.
        QTest::mouseClick(trvCopia->viewport(), Qt::LeftButton, {},
                          trvCopia->visualItemRect(sub).center());
        QCOMPARE(en<QLineEdit>(d, "txtCarpetaSel")->text(), QStringLiteral("My pages\\News\\Sub"));
        QCOMPARE(d->focusWidget(), en<QLineEdit>(d, "txtNombre"));
        // The line break typed as LF is kept in the tag as CRLF.
        en<QPlainTextEdit>(d, "txtDescrip")->setPlainText(QStringLiteral("two\nlines"));
        en<QPushButton>(d, "cmdAceptar")->click();
        QTRY_VERIFY(!detalles());

        NodeId nuevo = nodo("P6");  // P2 to P5 are taken
        QVERIFY(nuevo != kNoNode);
        const TaskNode& n = tree().node(nuevo);
        QCOMPARE(tree().node(n.parent).key, std::string("C3"));
        QCOMPARE(n.image, int(IMG_PAGINA));
        // The tag as saved: address, description, empty keywords and observations, the last-visit
        // text shown in the window, and size 2.
        QCOMPARE(n.tag, std::string("http://new.example/|two\r\nlines|||Not visited yet|2"));
        // Sub now lists Deep and Fresh alphabetically, with the new page selected in both views.
        QCOMPARE(filas(), sl({"Deep", "Fresh"}));
        QCOMPARE(filaSeleccionada(), QStringLiteral("Fresh"));
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("P6"));
    }

    void newFolderWithoutNameIsRefused() {
        // For a folder the address box is disabled and the size combo hidden. Clicking the root
        // chooses a place, but with no name the accept shows the warning.
        ppal->Nueva(QStringLiteral("C"), QString());
        frmDetalles* d = detalles();
        QCOMPARE(d->windowTitle(), QStringLiteral("New folder"));
        QVERIFY(!en<QLineEdit>(d, "txtURL")->isEnabled());
        QVERIFY(!en<QComboBox>(d, "cmbTamaño")->isVisibleTo(d));
        auto* trvCopia = en<QTreeWidget>(d, "trv");
        QTest::mouseClick(trvCopia->viewport(), Qt::LeftButton, {},
                          trvCopia->visualItemRect(trvCopia->topLevelItem(0)).center());
        dialogos.respuestas.push_back(QMessageBox::Ok);
        en<QPushButton>(d, "cmdAceptar")->click();
        QCOMPARE(ultimaCaja().text,
                 QStringLiteral("For a folder, choose in the tree where it goes and type "
                                "its name."));
        QCOMPARE(ultimaCaja().icon, QMessageBox::Warning);
        en<QLineEdit>(d, "txtNombre")->setText(QStringLiteral("Folder"));
        en<QPushButton>(d, "cmdAceptar")->click();
        QTRY_VERIFY(!detalles());
        // The new folder gets C4, the lowest C key not in use; its tag has six fields, no address
        // and size 2.
        const TaskNode& c = tree().node(nodo("C4"));  // C2, C3, C5 are taken
        QCOMPARE(c.tag, std::string("||||Not visited yet|2"));
        QCOMPARE(c.selectedImage, std::optional<int>(IMG_CARPETA_ABIERTA));
        QCOMPARE(c.expandedImage, std::optional<int>(IMG_CARPETA_ABIERTA));
        // A new folder is listed itself, and its parent reordered: folders first.
        QCOMPARE(ppal->modeloArbol()->index(0, 0, indice("CR")).data().toString(),
                 QStringLiteral("Empty"));
        QCOMPARE(ppal->modeloArbol()->index(1, 0, indice("CR")).data().toString(),
                 QStringLiteral("Folder"));
    }

    void separatorCannotBeTyped() {
        // '|' separates tag fields, so it is dropped whether typed or set as a whole text.
        ppal->Nueva(QStringLiteral("P"), QString());
        auto* nombre = en<QLineEdit>(detalles(), "txtNombre");
        QTest::keyClicks(nombre, QStringLiteral("a|b"));
        QCOMPARE(nombre->text(), QStringLiteral("ab"));
        auto* obs = en<QPlainTextEdit>(detalles(), "txtObs");
        obs->setPlainText(QStringLiteral("x|y"));  // a paste
        QCOMPARE(obs->toPlainText(), QStringLiteral("xy"));
    }

    // An observation of kMaxBytes characters is refused: the window stays open, Home's
    // observations stay as loaded, and the box carries the window's title.
    void textsTheFileCannotHoldAreRefused() {
        clic("P3");
        ppal->Editar();
        en<QPlainTextEdit>(detalles(), "txtObs")
            ->setPlainText(QString(detalles()->kMaxBytes, QLatin1Char('x')));
        dialogos.respuestas.push_back(QMessageBox::Ok);
        en<QPushButton>(detalles(), "cmdAceptar")->click();
        QVERIFY(detalles());
        QCOMPARE(campoTag("P3", 3), QStringLiteral("line 1\r\nline 2"));
        QCOMPARE(ultimaCaja().title, QStringLiteral("Edit page"));
    }

    // A node moved below a folder made after it comes before its parent in
    // collection order; the copy adds the missing parent first, once.
    void copyAddsMissingAncestorsFirst() {
        // Later folder is made after Sub, and Sub is then moved under it. The copy must still show
        // Sub under Later folder, with Later folder present once and Deep under Sub.
        NodeId nueva = tree().addChild(nodo("CR"), "C9", "Later folder", IMG_CARPETA);
        QVERIFY(tree().move(nodo("C3"), nueva));
        clic("P2");
        ppal->Editar();
        auto* copia = en<QTreeWidget>(detalles(), "trv");
        QTreeWidgetItem* sub = item(copia, "Sub");
        QVERIFY(sub && sub->parent());
        QCOMPARE(sub->parent()->text(0), QStringLiteral("Later folder"));
        QCOMPARE(
            copia->findItems(QStringLiteral("Later folder"), Qt::MatchExactly | Qt::MatchRecursive)
                .size(),
            1);
        QCOMPARE(item(copia, "Deep")->parent(), sub);
        // Clicking a page of the copy chooses the page's folder.
        QTreeWidgetItem* deep = item(copia, "Deep");
        // Scrolls first so Deep's rectangle lies inside the viewport when clicked.
        copia->scrollToItem(deep);
        QTest::mouseClick(copia->viewport(), Qt::LeftButton, {},
                          copia->visualItemRect(deep).center());
        QCOMPARE(en<QLineEdit>(detalles(), "txtCarpetaSel")->text(),
                 QStringLiteral("My pages\\Later folder\\Sub"));
    }

    // Keys P2 to P7FFF are 0x7FFF - 2 + 1 = 0x7FFE pages; with the root and the folder the tree
    // holds 2 + 0x7FFE nodes.
    void exhaustedKeysAreToldAndNothingIsAdded() {
        // Every page key from P2 to P7FFF taken.
        TaskTree t;
        NodeId r = t.addRoot("CR", "My pages", IMG_RAIZ);
        NodeId lleno = t.addChild(r, "C2", "Full", IMG_CARPETA);
        for (int n = 2; n <= 0x7FFF; ++n)
            t.addChild(lleno, hexKey('P', n), "p", IMG_PAGINA);
        descargar();
        dir->write("Tareas.mwl", *encodeTareas(t));
        cargar();
        ppal->Nueva(QStringLiteral("P"), QStringLiteral("http://x.example/"));
        auto* copia = en<QTreeWidget>(detalles(), "trv");
        // Clicking the root item of the copy chooses the place for the new page.
        QTest::mouseClick(copia->viewport(), Qt::LeftButton, {},
                          copia->visualItemRect(copia->topLevelItem(0)).center());
        en<QLineEdit>(detalles(), "txtNombre")->setText(QStringLiteral("One too many"));
        dialogos.respuestas.push_back(QMessageBox::Ok);
        en<QPushButton>(detalles(), "cmdAceptar")->click();
        // The box names P7FFF, and the size check shows no node was added.
        QVERIFY(ultimaCaja().text.contains(QStringLiteral("P7FFF")));
        QCOMPARE(tree().size(), std::size_t(2 + 0x7FFE));
    }

    void editingMovesButNotIntoItsOwnBranch() {
        // News into its own subfolder Sub: refused, yet the other fields apply.
        clic("C2");
        ppal->Editar();
        frmDetalles* d = detalles();
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit folder"));
        QCOMPARE(en<QLineEdit>(d, "txtCarpetaSel")->text(), QStringLiteral("My pages"));
        auto* trvCopia = en<QTreeWidget>(d, "trv");
        QCOMPARE(trvCopia->currentItem()->text(0), QStringLiteral("News"));
        QTreeWidgetItem* sub = item(trvCopia, "Sub");
        QCOMPARE(sub->parent(), trvCopia->currentItem());
        // Choosing its own child Sub as the new place is refused, yet the new name still applies
        // and News stays under the root.
        QTest::mouseClick(trvCopia->viewport(), Qt::LeftButton, {},
                          trvCopia->visualItemRect(sub).center());
        en<QLineEdit>(d, "txtNombre")->setText(QStringLiteral("Headlines"));
        en<QPushButton>(d, "cmdAceptar")->click();
        QTRY_VERIFY(!detalles());
        const TaskNode& news = tree().node(nodo("C2"));
        QCOMPARE(news.text, std::string("Headlines"));
        QCOMPARE(tree().node(news.parent).key, std::string("CR"));

        // A ticked page moved into Empty keeps its picture and its fields.
        clic("P5");
        ppal->Editar();
        d = detalles();
        QCOMPARE(d->windowTitle(), QStringLiteral("Edit page"));
        QCOMPARE(en<QLineEdit>(d, "txtURL")->text(), QStringLiteral("http://aardvark.example/"));
        trvCopia = en<QTreeWidget>(d, "trv");
        QTreeWidgetItem* empty = item(trvCopia, "Empty");
        QTest::mouseClick(trvCopia->viewport(), Qt::LeftButton, {},
                          trvCopia->visualItemRect(empty).center());
        // Size index 1 becomes the tag's last field.
        en<QComboBox>(d, "cmbTamaño")->setCurrentIndex(1);
        en<QPushButton>(d, "cmdAceptar")->click();
        QTRY_VERIFY(!detalles());
        const TaskNode& a = tree().node(nodo("P5"));
        // Moved into Empty, Aardvark keeps the ticked picture and its fields; only the size
        // changed, and Empty now lists it.
        QCOMPARE(tree().node(a.parent).key, std::string("C5"));
        QCOMPARE(a.image, int(IMG_PAGINA_MARCADA));
        QCOMPARE(a.tag, std::string("http://aardvark.example/|||||1"));
        QCOMPARE(filas(), sl({"Aardvark"}));

        // The root cannot be edited.
        clic("CR");
        // Editing the root is refused with a box naming it, and no window opens.
        dialogos.respuestas.push_back(QMessageBox::Ok);
        ppal->Editar();
        QVERIFY(!detalles());
        QCOMPARE(ultimaCaja().text, QStringLiteral("The root folder cannot be edited: My pages"));
    }

    // The question depends on the node's kind; a folder with children gets a longer warning with
    // CRLF breaks.
    void deletionAsksByKind_data() {
        QTest::addColumn<QString>("clave");
        QTest::addColumn<QString>("pregunta");
        QTest::newRow("page") << QStringLiteral("P3")
                              << QStringLiteral("Delete the page \"Home\"?");
        QTest::newRow("empty folder")
            << QStringLiteral("C5") << QStringLiteral("Delete the folder \"Empty\"?");
        QTest::newRow("folder with children")
            << QStringLiteral("C2")
            << QStringLiteral(
                   "The folder \"News\" holds other folders or pages.\r\n\r\nIf you "
                   "delete it, everything in it is deleted too.\r\nThis cannot be "
                   "undone.\r\nDelete it anyway?");
    }

    void deletionAsksByKind() {
        QFETCH(QString, clave);
        QFETCH(QString, pregunta);
        const QByteArray k = clave.toLatin1();
        clic(k.constData());
        // A creation window is opened first to show that Eliminar closes it before asking.
        ppal->Nueva(QStringLiteral("P"), QString());  // discarded by the deletion
        dialogos.respuestas.push_back(QMessageBox::No);
        // With No the call returns false and changes nothing, not even the changed flag; the
        // question defaults to No with a warning icon.
        QVERIFY(!ppal->Eliminar(true));
        QVERIFY(!detalles());
        QCOMPARE(ultimaCaja().text, pregunta);
        QCOMPARE(ultimaCaja().defaultButton, QMessageBox::No);
        QCOMPARE(ultimaCaja().icon, QMessageBox::Warning);
        QVERIFY(nodo(k.constData()) != kNoNode);
        QVERIFY(!ppal->tareas().flgTrvSucio());

        // With Yes the node goes and the tree is marked changed. For Home the root's list loses
        // one page; a deleted folder leaves an empty list.
        dialogos.respuestas.push_back(QMessageBox::Yes);
        QVERIFY(ppal->Eliminar(true));
        QCOMPARE(nodo(k.constData()), kNoNode);
        QVERIFY(ppal->tareas().flgTrvSucio());
        if (clave.startsWith(u'P'))
            QCOMPARE(filas(), sl({"Empty", "News", "Aardvark"}));
        else
            QCOMPARE(filas(), QStringList());
    }

    void deletingTheRootLeavesANewEmptyRoot() {
        clic("CR");
        // With false no answer is queued, yet the root goes; a new empty root with the same key
        // and name takes its place.
        QVERIFY(ppal->Eliminar(false));
        QCOMPARE(tree().size(), size_t(1));
        QCOMPARE(tree().node(tree().root()).text, std::string("My pages"));
        QCOMPARE(tree().node(tree().root()).key, std::string("CR"));
        QCOMPARE(filas(), QStringList());
    }

    void openingAPageStampsOnlyTheLastVisit() {
        // The tag before opening, to show that opening changes only the last-visit field.
        const std::string antes = tree().node(nodo("P3")).tag;
        dobleClic("P3");
        // Home launches with digit 0, its tag's last field.
        QCOMPARE(lanzados, (QList<Lanzamiento>{{"http://home.example/", 0}}));
        const std::string despues = tree().node(nodo("P3")).tag;
        const QString sello = campoTag("P3", 4);
        QVERIFY(sello != u"never" && !sello.isEmpty());
        // The "never" in the old tag replaced by the stamp gives exactly the new tag.
        QCOMPARE(QString::fromStdString(despues),
                 QString::fromStdString(antes).replace(QStringLiteral("never"), sello));
        QCOMPARE(tree().node(nodo("P3")).image, int(IMG_PAGINA_MARCADA));
        QVERIFY(ppal->tareas().flgTrvSucio());  // the last visit is kept at the next save

        // Folders and the root open nothing; the menu entry opens the current page.
        dobleClic("C5");
        dobleClic("CR");
        QCOMPARE(lanzados.size(), 1);
        // Selects Deep by key, then the menu command opens it with its digit 1.
        ppal->CliquearNodo(QStringLiteral("P4"));
        ppal->LanzarPorMenu();
        QCOMPARE(lanzados.last(), (Lanzamiento{"file:///tmp/deep page.html", 1}));

        // An address that the browser would read as an option is refused.
        tree().setTag(nodo("P3"), "-remote|||||0");
        dialogos.respuestas.push_back(QMessageBox::Ok);
        dobleClic("P3");
        QCOMPARE(lanzados.size(), 2);
        QCOMPARE(ultimaCaja().title, QStringLiteral("Open page"));
    }

    void tickedPagesOpenInCollectionOrder() {
        ppal->AbrirPaginasMarcadas();
        // The order the nodes were loaded in: the file lists a folder's
        // children before the children of its subfolders.
        QCOMPARE(lanzados, (QList<Lanzamiento>{{"http://aardvark.example/", 0},
                                               {"http://daily.example/", 2},
                                               {"file:///tmp/deep page.html", 1}}));
        // Each ticked page opened gets a new last visit, while the unticked Home keeps "never".
        QVERIFY(campoTag("P2", 4) != u"old visit");
        QCOMPARE(campoTag("P3", 4), QStringLiteral("never"));
        QCOMPARE(tree().node(nodo("P2")).image, int(IMG_PAGINA_MARCADA));
    }

    // Closing the window during the pauses ends the run of ticked pages.
    void closingStopsTheTickedPages() {
        // The hook closes the window at the first launch, so the remaining ticked pages must not
        // open.
        paginas.alLanzar = [this](const QString& a, int d) {
            lanzados.append({a, d});
            ppal->close();
        };
        ppal->AbrirPaginasMarcadas();
        QCOMPARE(lanzados.size(), 1);
        QVERIFY(!ppal->isVisible());
    }

    void tickedPagesOpenAtLoadWhenTheOptionSaysSo() {
        // With optIniPag at 1 the load itself opens the three ticked pages; the option goes back
        // to 0 at once.
        descargar();
        run.dicOpciones.set("optIniPag", "1");
        cargar();
        run.dicOpciones.set("optIniPag", "0");
        QCOMPARE(lanzados.size(), 3);
    }

    void dispatcherRunsTheEntryCommands() {
        // An empty command does nothing, and the import cancelled at its folder dialog opens
        // nothing.
        ppal->Submenues(QString());
        dialogos.carpetas.push_back(QString());  // the import's folder dialog is cancelled
        ppal->Submenues(QStringLiteral("Favoritos"));
        QVERIFY(!detalles());
        QCOMPARE(lanzados.size(), 0);
        // NvaCarpeta opens the creation window for a folder.
        ppal->Submenues(QStringLiteral("NvaCarpeta"));
        QVERIFY(detalles());
        QCOMPARE(detalles()->TipoACrear, QStringLiteral("C"));
        dialogos.respuestas.push_back(QMessageBox::No);
        ppal->Submenues(QStringLiteral("Eliminar"));  // closes the details window, then asks
        QVERIFY(!detalles());
        // One box in all: the question from Eliminar; the commands before it showed none.
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
    }

    void goAndBrowse() {
        // Go stays disabled while the address box is empty.
        QVERIFY(!cmdIr()->isEnabled());
        QTest::keyClicks(txtUrl(), QStringLiteral("http://typed.example/a b"));
        QVERIFY(cmdIr()->isEnabled());
        QTest::keyClick(txtUrl(), Qt::Key_Return);
        // Enter launches the text exactly as typed, the space included, with digit 2, then clears
        // the box and disables Go again.
        QCOMPARE(lanzados, (QList<Lanzamiento>{{"http://typed.example/a b", 2}}));
        QVERIFY(txtUrl()->text().isEmpty());
        QVERIFY(!cmdIr()->isEnabled());
        // Enter with an empty box presses nothing.
        QTest::keyClick(txtUrl(), Qt::Key_Return);
        QCOMPARE(lanzados.size(), 1);

        // Browse launches the file the dialog returns; an empty answer stands for a cancel and
        // launches nothing.
        dialogos.archivos.push_back(QStringLiteral("/tmp/chosen.html"));
        ppal->findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
        QCOMPARE(lanzados.last(), (Lanzamiento{"/tmp/chosen.html", 2}));
        QVERIFY(txtUrl()->text().isEmpty());
        dialogos.archivos.push_back(QString());  // cancelled
        ppal->findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
        QCOMPARE(lanzados.size(), 2);
    }

    void droppedLinksAndFilesBecomeNewPages() {
        // Sends a drag entry and then a drop to the address box; the entry must be accepted, or
        // the drop would not count.
        auto soltar = [this](QMimeData* datos) {
            QDragEnterEvent entra(QPoint(5, 5), Qt::CopyAction, datos, Qt::LeftButton, {});
            QApplication::sendEvent(txtUrl(), &entra);
            QVERIFY(entra.isAccepted());
            QDropEvent e(QPointF(5, 5), Qt::CopyAction, datos, Qt::LeftButton, {});
            QApplication::sendEvent(txtUrl(), &e);
        };
        QMimeData texto;
        // A dropped text opens a new page with that address, and the box keeps the text.
        texto.setText(QStringLiteral("http://dropped.example/"));
        soltar(&texto);
        QVERIFY(detalles());
        QCOMPARE(detalles()->Accion, QStringLiteral("Alta"));
        QCOMPARE(en<QLineEdit>(detalles(), "txtURL")->text(),
                 QStringLiteral("http://dropped.example/"));
        QCOMPARE(txtUrl()->text(), QStringLiteral("http://dropped.example/"));
        detalles()->close();
        QTRY_VERIFY(!detalles());

        txtUrl()->clear();
        QMimeData archivos;
        // Of two dropped files the new page gets the last one, and the box stays empty.
        archivos.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.html")),
                          QUrl::fromLocalFile(QStringLiteral("/tmp/b.html"))});
        soltar(&archivos);
        QVERIFY(detalles());
        QCOMPARE(en<QLineEdit>(detalles(), "txtURL")->text(), QStringLiteral("/tmp/b.html"));
        QVERIFY(txtUrl()->text().isEmpty());
    }

    void damagedFileIsReportedAndKept() {
        descargar();
        // Cutting the last five bytes damages the last record, so the load reports the damage and
        // names the backup path in its box.
        const std::string bytes = tareasDePrueba();
        dir->write("Tareas.mwl", bytes.substr(0, bytes.size() - 5));  // cut in the last record
        dialogos.respuestas.push_back(QMessageBox::Ok);
        cargar();
        QTRY_COMPARE(dialogos.cajas.size(), size_t(1));
        const QString ruta = QString::fromStdString((dir->path() / "Tareas.mwl.bak").string());
        QVERIFY2(ultimaCaja().text.contains(ruta), qPrintable(ultimaCaja().text));
        // P4 is the last record in the file and is lost, while P5, earlier in the file, survives.
        QCOMPARE(nodo("P4"), kNoNode);  // the last record of the file
        QVERIFY(nodo("P5") != kNoNode);
        // A later save keeps the damaged bytes unchanged in Tareas.mwl.bak.
        QVERIFY(ppal->GuardarTareas());
        QCOMPARE(dir->read("Tareas.mwl.bak"), bytes.substr(0, bytes.size() - 5));
    }

    void failedSaveTellsAndKeepsTheOldFile() {
        const std::string antes = dir->read("Tareas.mwl");
        tree().setText(nodo("P3"), "Changed");
        dialogos.respuestas.push_back(QMessageBox::Ok);
        {
            // With files held to 64 bytes the save fails; the limit ends with the block, before
            // the checks.
            const LimiteArchivo lleno(64);
            QVERIFY(!ppal->GuardarTareas());
        }
        QCOMPARE(ultimaCaja().icon, QMessageBox::Critical);
        QVERIFY(ultimaCaja().text.startsWith(QStringLiteral("Your data could not be saved:")));
        // A Critical box starts with the fixed sentence, and the old file is byte for byte what it
        // was.
        QCOMPARE(dir->read("Tareas.mwl"), antes);
    }

    // The periodic save that fails says so once, not at every rebuild while
    // its box is open nor at the next failures, and again after a save worked.
    void failingPeriodicSaveIsToldOnce() {
        // The first tick rebuilds at once and starts the count of twenty slots; each later tick
        // 5.5 apart falls in a new slot.
        ppal->tickTeclado(0.1);
        tree().setText(nodo("P3"), "Changed");
        double t = 100;
        // Twenty new slots, enough to reach a periodic save.
        auto veinteReconstrucciones = [&] {
            for (int i = 0; i < 20; ++i)
                ppal->tickTeclado(t += 5.5);
        };
        int ticksConCaja = 0;
        // Runs while the box is shown, so twenty more slots pass with it open; none of them may
        // show a second box.
        dialogos.mientrasMuestra = [&] {
            // The timer goes on while the box is up.
            ++ticksConCaja;
            veinteReconstrucciones();
        };
        {
            const LimiteArchivo lleno(64);
            // Forty slots under the limit, each save failing, yet one box and one showing in all.
            veinteReconstrucciones();
            veinteReconstrucciones();
        }
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(ticksConCaja, 1);
        // Nothing was saved, so the tree stays marked changed.
        QVERIFY(ppal->tareas().flgTrvSucio());
        // The disk has room again: the save works and the next failure is told.
        veinteReconstrucciones();
        QVERIFY(!ppal->tareas().flgTrvSucio());
        tree().setText(nodo("P3"), "Changed again");
        {
            const LimiteArchivo lleno(64);
            veinteReconstrucciones();
        }
        // After a save that worked, the next failure is told again: two boxes in all.
        QCOMPARE(dialogos.cajas.size(), std::size_t(2));
    }

    // The first save of the day keeps the file as it was in backups/, as
    // many as Tarvelo.conf says; 0 keeps none.
    void theFirstSaveOfTheDayKeepsABackup() {
        const std::string antes = dir->read("Tareas.mwl");
        // The day's backup is named with the ISO date, as in backups/Tareas-YYYY-MM-DD.mwl.
        const std::string copia =
            "backups/Tareas-" + QDate::currentDate().toString(Qt::ISODate).toStdString() + ".mwl";
        int cambios = 0;
        // Makes a new change, then runs the first tick and twenty more slots so the periodic save
        // happens and the flag clears.
        auto guardarPeriodico = [&] {
            tree().setText(nodo("P3"), "Changed " + std::to_string(++cambios));
            ppal->tickTeclado(0.1);
            double t = 100;
            for (int i = 0; i < 20; ++i)
                ppal->tickTeclado(t += 5.5);
            QVERIFY(!ppal->tareas().flgTrvSucio());
        };
        guardarPeriodico();
        // The first save of the day copies the file as it was; the second save that day leaves the
        // copy alone.
        QCOMPARE(dir->read(copia), antes);
        guardarPeriodico();
        QCOMPARE(dir->read(copia), antes);

        const test::TempDir config;
        const QByteArray antesConfig = qgetenv("XDG_CONFIG_HOME");
        // The configuration home points at a temporary directory whose Tarvelo.conf keeps no
        // backups; the reload reads it, and the old value is put back after the save.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.path().string()));
        config.write("tarvelo/Tarvelo.conf", "[Backups]\nKept=0\n");
        // The backups directory is removed first, so its absence afterwards shows none was
        // written.
        std::filesystem::remove_all(dir->path() / "backups");
        descargar();
        cargar();
        guardarPeriodico();
        qputenv("XDG_CONFIG_HOME", antesConfig);
        QVERIFY(!std::filesystem::exists(dir->path() / "backups"));
        QVERIFY(dialogos.cajas.empty());
    }

    // What the user changes from the main window itself reaches the file at
    // the periodic save, as every other change does.
    void userChangesReachThePeriodicSave_data() {
        QTest::addColumn<int>("cambio");
        // Change 0 renames a folder through the box; change 1 opens a page, which stamps its last
        // visit.
        QTest::newRow("folder name typed above the list") << 0;
        QTest::newRow("page opened") << 1;
    }
    void userChangesReachThePeriodicSave() {
        QFETCH(int, cambio);
        ppal->tickTeclado(0.1);
        QVERIFY(!ppal->tareas().flgTrvSucio());
        if (cambio == 0) {
            clic("P2");
            txtDescrip()->selectAll();
            QTest::keyClicks(txtDescrip(), QStringLiteral("Journal"));
        } else {
            dobleClic("P3");
            QCOMPARE(lanzados.size(), 1);
        }
        QVERIFY(ppal->tareas().flgTrvSucio());
        double t = 100;
        // The first tick and these nineteen make twenty slots, the count that saves a changed
        // tree.
        for (int i = 0; i < 19; ++i)
            ppal->tickTeclado(t += 5.5);
        QVERIFY(!ppal->tareas().flgTrvSucio());
        TaskTree leido;
        // Reads the saved file into a separate tree, so the check sees what reached the disk, not
        // the window's memory.
        TaskStore(dir->path() / "Tareas.mwl").cargarTareas(leido, "x");
        if (cambio == 0) {
            QCOMPARE(leido.node(leido.find("C2")).text, std::string("Journal"));
        } else {
            const QString sello =
                QString::fromStdString(tag::split(leido.node(leido.find("P3")).tag).at(4));
            QCOMPARE(sello, campoTag("P3", 4));
            QVERIFY(sello != u"never");
        }
    }

    void everyTwentiethRebuildSlotSavesAChangedTree() {
        // The first tick after the load rebuilds at once: the first of twenty.
        ppal->tickTeclado(0.1);
        tree().setText(nodo("P3"), "Renamed");
        QVERIFY(ppal->tareas().flgTrvSucio());
        const std::string antes = dir->read("Tareas.mwl");
        double t = 100;
        // Eighteen new slots after the first make nineteen, one short of a save.
        for (int i = 0; i < 18; ++i) {
            ppal->tickTeclado(t += 5.5);
            ppal->tickTeclado(t + 1);  // within the same slot: not counted
        }
        // The file is still the one from before the rename.
        QCOMPARE(dir->read("Tareas.mwl"), antes);
        // Past midnight the clock starts again and the slot counts at once.
        ppal->tickTeclado(6);
        QVERIFY(!ppal->tareas().flgTrvSucio());
        QVERIFY(dir->read("Tareas.mwl") != antes);
        TaskTree t2;
        TaskStore(dir->path() / "Tareas.mwl").cargarTareas(t2, "x");
        QCOMPARE(t2.node(t2.find("P3")).text, std::string("Renamed"));
    }

    // The pictures of the README: the main window with a folder listed, and
    // the details window editing a page. Saved when TARVELO_SCREENSHOT_DIR is set.
    void screenshots() {
        clic("C2");
        // The grab's size in device-independent pixels equals the window's width.
        const QPixmap principal = ppal->grab();
        QCOMPARE(qRound(principal.deviceIndependentSize().width()), ppal->width());
        // The width is 5045 twips: at 96 dpi, 5045 * 96 / 1440 = 336.3, rounded to 336 pixels.
        QCOMPARE(ppal->width(), qRound(5045.0 * ppal->logicalDpiX() / 1440));
        ppal->CliquearNodo(QStringLiteral("P2"));
        ppal->Editar();
        QVERIFY(QTest::qWaitForWindowExposed(detalles()));
        const QPixmap detalle = detalles()->grab();
        QVERIFY(!detalle.isNull());
        // Without TARVELO_SCREENSHOT_DIR the grabs are only checked, not saved.
        const QString destino = qEnvironmentVariable("TARVELO_SCREENSHOT_DIR");
        if (destino.isEmpty())
            return;
        QVERIFY(principal.save(destino + QStringLiteral("/main-window.png")));
        QVERIFY(detalle.save(destino + QStringLiteral("/details-window.png")));
    }

    void exitAsksWithNoAsDefaultAndClosingSaves() {
        // No answers the exit question: the window stays, and the question defaults to No with a
        // question icon.
        dialogos.respuestas.push_back(QMessageBox::No);
        ppal->ConfirmarSalida();
        QVERIFY(ppal->isVisible());
        QCOMPARE(ultimaCaja().defaultButton, QMessageBox::No);
        QCOMPARE(ultimaCaja().icon, QMessageBox::Question);

        // A close from the window manager unloads without asking and saves.
        tree().setText(nodo("P3"), "Saved at exit");
        // A plain close asks nothing, the box count stays at one, and the change reaches the file.
        ppal->close();
        QVERIFY(!ppal->isVisible());
        QCOMPARE(dialogos.cajas.size(), size_t(1));
        TaskTree t;
        TaskStore(dir->path() / "Tareas.mwl").cargarTareas(t, "x");
        QCOMPARE(t.node(t.find("P3")).text, std::string("Saved at exit"));
    }
};

// Makes the QApplication the widget tests need and runs every slot of the class.
QTEST_MAIN(frmPpalWidgetTest)
#include "frmPpalWidgetTest.moc"
