/*
 * Drives the main window's import and export commands end to end by calling Submenues with a
 * command name, with the dialog answers pushed into DialogosDePrueba beforehand: folders into
 * carpetas, message-box answers into respuestas and save paths into archivosGuardar, while the
 * boxes shown are recorded in cajas. Before each test, init writes a fresh data directory holding
 * a root with one page, P2 "Kept", builds the menu and main windows over it, loads and shows the
 * main window. The tests then check the selected node, the list model's rows, the node count, the
 * dirty flag and that the cursor shape is back to what it was.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <optional>

#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "import/ImportacionVentanas.h"
#include "support/AperturaRegistrada.h"
#include "support/DialogosDePrueba.h"
#include "support/TempDir.h"
#include "tree/PageListModel.h"
#include "tree/TaskStore.h"
#include "tree/frmDetalles.h"

using namespace tarvelo;

namespace {

// The path is built by joining string literals, so TARVELO_TEST_DATA_DIR must expand to a string
// literal; sub is appended under its import folder.
QString datos(const char* sub) {
    return QStringLiteral(TARVELO_TEST_DATA_DIR "/import/") + QString::fromUtf8(sub);
}

}  // namespace

// The import commands of the main window, through its dispatcher, with the
// folder dialog answered through its hook.
class ImportacionWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    // init fills its fields before it constructs the windows that take it.
    Ejecucion run;
    test::DialogosDePrueba dialogos;
    // Built from run and dialogos, so it must stay declared after them: members are initialised in
    // declaration order.
    test::AperturaRegistrada paginas{run, dialogos};
    // The program's menu window, whose pop-ups the main window uses.
    std::unique_ptr<frmMenuPpal> menu;
    // Declared after menu, so that on destruction it goes before the menu window it was given;
    // cleanup also resets it first, ahead of the data directory.
    std::unique_ptr<frmPpal> ppal;

    // The texts of column 0 of each row of the main window's list model, in row order, so that
    // they can be compared with the expected contents of a folder.
    QStringList filas() {
        QStringList r;
        for (int i = 0; i < ppal->modeloLista()->rowCount(); ++i)
            r << ppal->modeloLista()->index(i, 0).data().toString();
        return r;
    }
    // The number of nodes in the tree; comparing it before and after a command shows whether an
    // import added anything.
    std::size_t nodos() { return ppal->tree().collectionOrder().size(); }

  private slots:
    void initTestCase() {}

    void init() {
        dir = std::make_unique<test::TempDir>();
        run.dataDir = dir->path();
        run.idiomaActual = "English";
        run.posVentanas[POS_PPAL] = {150, 150};
        run.dicOpciones.set("optIniPag", "0");
        TaskTree t;
        // A root with one page: the export looks for ">Kept</A>", and the imports check that P2
        // survives beside the new nodes.
        t.addChild(t.addRoot("CR", "My pages", IMG_RAIZ), "P2", "Kept", IMG_PAGINA);
        // The tree is written as Tareas.mwl before the windows exist, so that Cargar reads it from
        // the fresh directory.
        dir->write("Tareas.mwl", *encodeTareas(t));
        // Answers and records left over from the previous test must not be used by this one.
        dialogos.limpiar();
        menu = std::make_unique<frmMenuPpal>(run, dialogos);
        ppal = std::make_unique<frmPpal>(run, dialogos, paginas, *menu);
        ppal->Cargar();
        ppal->show();
        // The cursor checks and the dialogs act on a window that is really shown.
        QVERIFY(QTest::qWaitForWindowExposed(ppal.get()));
    }

    void cleanup() {
        ppal.reset();
        dir.reset();
    }

    // Two rows: a folder holding a bookmark file, whose import root is named after the file's
    // title and whose list contents are known; and a favourites folder, named after the folder
    // itself, whose list is only checked for not being empty (an empty contenido stands for that
    // check).
    void importsSelectAndListTheImportRoot_data() {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("carpeta");
        QTest::addColumn<QString>("raiz");
        QTest::addColumn<QStringList>("contenido");
        QTest::newRow("bookmark file")
            << "Bookmarks" << datos("netscape") << "Bookmarks for Ana"
            << QStringList{QStringLiteral("Cafés"), QStringLiteral("Plain folder"),
                           QStringLiteral("After")};
        QTest::newRow("favourites folder")
            << "Favoritos" << datos("favoritos") << "favoritos" << QStringList();
    }
    void importsSelectAndListTheImportRoot() {
        QFETCH(QString, comando);
        QFETCH(QString, carpeta);
        QFETCH(QString, raiz);
        QFETCH(QStringList, contenido);
        const std::size_t antes = nodos();
        const Qt::CursorShape cursor = ppal->cursor().shape();
        // One folder for the folder dialog and one Ok are queued before the command runs; the
        // empty cajas afterwards shows that no box was raised.
        dialogos.carpetas.push_back(carpeta);
        dialogos.respuestas.push_back(QMessageBox::Ok);
        ppal->Submenues(comando);
        QVERIFY(dialogos.cajas.empty());
        const NodeId sel = ppal->nodoSeleccionado();
        QVERIFY(sel != kNoNode);
        QCOMPARE(QString::fromStdString(ppal->tree().node(sel).text), raiz);
        // The import root is put directly under the tree root.
        QCOMPARE(ppal->tree().node(sel).parent, ppal->tree().root());
        // The list shows the contents of the import root.
        QCOMPARE(ppal->modeloLista()->carpeta(), sel);
        if (!contenido.isEmpty())
            QCOMPARE(filas(), contenido);
        else
            QVERIFY(!filas().isEmpty());
        // More than one node added: the import root and at least one entry inside it.
        QVERIFY(nodos() > antes + 1);
        QVERIFY(ppal->tree().find("P2") != kNoNode);
        // The import marks the tree as needing to be saved.
        QVERIFY(ppal->tareas().flgTrvSucio());
        QCOMPARE(ppal->cursor().shape(), cursor);
    }

    // The export writes the tree where the save dialog says, with the
    // hourglass while it works, and says where or why not.
    void exportWritesTheTreeAsABookmarkFile() {
        // A path inside the temporary directory, handed to the save dialog through
        // archivosGuardar.
        const QString archivo = QString::fromStdString((dir->path() / "out.html").string());
        dialogos.archivosGuardar.push_back(archivo);
        ppal->Submenues(QStringLiteral("ExportarBookmarks"));
        // One Information box, whose text ends with the path written.
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(dialogos.cajas.back().icon, QMessageBox::Information);
        QVERIFY(dialogos.cajas.back().text.endsWith(archivo));
        const std::string texto = dir->read("out.html");
        QVERIFY(texto.starts_with("<!DOCTYPE NETSCAPE-Bookmark-file-1>"));
        QVERIFY(texto.find(">Kept</A>") != std::string::npos);
        // After a successful export the tree is not marked dirty.
        QVERIFY(!ppal->tareas().flgTrvSucio());

        // Cancelled: nothing written, nothing said.
        dialogos.limpiar();
        // limpiar emptied archivosGuardar, so this save dialog gets no path: it is shown once, and
        // neither a box nor a file follows.
        ppal->Submenues(QStringLiteral("ExportarBookmarks"));
        QVERIFY(dialogos.cajas.empty());
        QCOMPARE(dialogos.dialogosArchivo.size(), std::size_t(1));

        // A folder in the file's place: the failure is told, the folder stays.
        std::filesystem::create_directory(dir->path() / "taken.html");
        dialogos.archivosGuardar.push_back(
            QString::fromStdString((dir->path() / "taken.html").string()));
        ppal->Submenues(QStringLiteral("ExportarBookmarks"));
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        // The failure is told in a Critical box, and the directory is not replaced.
        QCOMPARE(dialogos.cajas.back().icon, QMessageBox::Critical);
        QVERIFY(std::filesystem::is_directory(dir->path() / "taken.html"));
    }

    void cancelOrNoBookmarkFileChangeNothing() {
        const std::size_t antes = nodos();
        const Qt::CursorShape cursor = ppal->cursor().shape();
        dialogos.respuestas.push_back(QMessageBox::Ok);
        // An empty folder answer cancels the folder dialog, for both commands.
        dialogos.carpetas.push_back(QString());
        ppal->Submenues(QStringLiteral("Bookmarks"));
        dialogos.carpetas.push_back(QString());
        ppal->Submenues(QStringLiteral("Favoritos"));
        // Neither cancelled command raises a box or adds a node.
        QVERIFY(dialogos.cajas.empty());
        QCOMPARE(nodos(), antes);

        // A folder without a bookmark file.
        dialogos.carpetas.push_back(datos("favoritos"));
        dialogos.respuestas.push_back(QMessageBox::Ok);
        ppal->Submenues(QStringLiteral("Bookmarks"));
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(dialogos.cajas.back().icon, QMessageBox::Critical);
        QCOMPARE(
            dialogos.cajas.back().text,
            QStringLiteral(
                "There is no bookmark file (bookmark.htm) nor browser profile in that folder."));
        QCOMPARE(nodos(), antes);
        // A failed import leaves the tree unmarked and the cursor restored.
        QVERIFY(!ppal->tareas().flgTrvSucio());
        QCOMPARE(ppal->cursor().shape(), cursor);
    }

    // The hourglass is on the main window from the folder dialog until the
    // import ends. The dialog is the real one here, answered from a timer
    // while it runs.
    void hourglassWhileTheImportRuns() {
        const Qt::CursorShape cursor = ppal->cursor().shape();
        QVERIFY(cursor != Qt::WaitCursor);
        std::optional<Qt::CursorShape> durante;
        // The hook runs while the folder dialog is open, so it records the cursor at that moment.
        dialogos.mientrasElige = [&] { durante = ppal->cursor().shape(); };
        dialogos.carpetas.push_back(datos("netscape"));
        ppal->Submenues(QStringLiteral("Bookmarks"));
        // Makes sure the hook ran at all before its value is compared.
        QVERIFY(durante.has_value());
        QCOMPARE(*durante, Qt::WaitCursor);
        QCOMPARE(QString::fromStdString(ppal->tree().node(ppal->nodoSeleccionado()).text),
                 QStringLiteral("Bookmarks for Ana"));
        QCOMPARE(ppal->cursor().shape(), cursor);
    }
};

// Creates the QApplication and runs the private slots; the moc include is needed because the
// Q_OBJECT class lives in this .cpp.
QTEST_MAIN(ImportacionWidgetTest)
#include "ImportacionWidgetTest.moc"
