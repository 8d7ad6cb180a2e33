/*
 * Drives the Qt models that show a TaskTree through edits made on the tree itself, never through
 * the models: moves, sorting, renames, additions, removals, undo and redo. TaskTreeModel mirrors
 * the whole hierarchy under one top row. PageListModel lists the children of one chosen folder,
 * with columns taken from each node's tag, and is set with listar. Both models are notified by the
 * tree they were built on. QAbstractItemModelTester checks each emitted signal against the model's
 * answers, while spies and persistent indexes check that rows still name the right nodes.
 */
#include <QAbstractItemModelTester>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include "tree/Historial.h"
#include "tree/ImagenesArbol.h"
#include "tree/PageListModel.h"
#include "tree/TaskTree.h"
#include "tree/TaskTreeModel.h"

using namespace tarvelo;

namespace {

// Builds a QStringList from UTF-8 literals, so expected lists with accented text can be written
// inline.
QStringList sl(std::initializer_list<const char*> texts) {
    QStringList r;
    for (const char* t : texts)
        r << QString::fromUtf8(t);
    return r;
}

// R: folder A (page A1, folder A2), page B, folder C.
struct Arbol {
    TaskTree tree;
    NodeId r, a, a1, a2, b, c;
    // Tags are pipe-joined fields. The page-list test reads the first five back as the columns
    // after the name, and the last as a state digit, so a1 fills every field, b has only an
    // address and digit 7, and the folder a2 has only digit 0.
    Arbol() {
        r = tree.addRoot("CR", "Root", IMG_RAIZ);
        a = tree.addChild(r, "C2", "Alpha", IMG_CARPETA);
        a1 = tree.addChild(a, "P2", "one", IMG_PAGINA);
        a2 = tree.addChild(a, "C3", "two", IMG_CARPETA);
        b = tree.addChild(r, "P3", "beta", IMG_PAGINA);
        c = tree.addChild(r, "C4", "gamma", IMG_CARPETA);
        tree.setTag(a1, "http://a.example/|desc|keys|notes|1/2/24 10:00|1");
        tree.setTag(b, "http://b.example/|||||7");
        tree.setTag(a2, "|||||0");
    }
};

// Display text of a row, read through the default display role.
QString nombre(const QModelIndex& i) {
    return i.data().toString();
}

}  // namespace

class TaskTreeModelWidgetTest : public QObject {
    Q_OBJECT
  private slots:
    // The tester checks every signal against the model's answers; the spies
    // and the persistent index check that rows name the right nodes.
    void treeModelFollowsEveryChange() {
        Arbol t;
        TaskTreeModel model(t.tree);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // Only the root is a top-level row. Its three children are A, B and C in insertion order,
        // and row 1 under A is a2 because a1 was added first.
        QCOMPARE(model.rowCount(), 1);
        QModelIndex raiz = model.index(0, 0);
        QCOMPARE(nombre(raiz), QStringLiteral("Root"));
        QCOMPARE(model.rowCount(raiz), 3);
        QCOMPARE(model.nodeAt(model.index(1, 0, model.indexOf(t.a))), t.a2);

        // Taken before the move, so the test can see the model relocate the index rather than drop
        // it.
        QPersistentModelIndex beta(model.indexOf(t.b));
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QVERIFY(t.tree.move(t.b, t.a));  // B becomes the last child of A
        QCOMPARE(moved.size(), 1);
        // rowsMoved carries source parent, first, last, destination parent and destination row: B
        // left row 1 of the root and went under A.
        QCOMPARE(moved[0][0].value<QModelIndex>(), raiz);
        QCOMPARE(moved[0][1].toInt(), 1);
        QCOMPARE(moved[0][3].value<QModelIndex>(), model.indexOf(t.a));
        QCOMPARE(beta.parent(), model.indexOf(t.a));
        // A already held a1 and a2, so B becomes its third row.
        QCOMPARE(beta.row(), 2);

        // Refused moves signal nothing.
        QVERIFY(!t.tree.move(t.a, t.a2));
        QVERIFY(t.tree.move(t.a1, t.a));  // within its folder, to the end
        // Only the accepted move adds a signal. A's children are now a2, b, a1.
        QCOMPARE(moved.size(), 2);
        QCOMPARE(model.nodeAt(model.index(2, 0, model.indexOf(t.a))), t.a1);

        // Ordering: folders first, each group by name; the persistent index
        // follows its node.
        QPersistentModelIndex uno(model.indexOf(t.a1));
        t.tree.ordenarHijos(t.a);
        QStringList orden;
        for (int i = 0; i < model.rowCount(model.indexOf(t.a)); ++i)
            orden << nombre(model.index(i, 0, model.indexOf(t.a)));
        // two is the only folder, so it comes first, and beta sorts before one. a1 stays at row 2,
        // the row it had before, yet uno must still resolve to it.
        QCOMPARE(orden, sl({"two", "beta", "one"}));
        QCOMPARE(uno.row(), 2);
        QCOMPARE(model.nodeAt(uno), t.a1);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        t.tree.setText(t.c, "gamma 2");
        // A rename emits one dataChanged whose index already reads the new text.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(nombre(changed[0][0].value<QModelIndex>()), QStringLiteral("gamma 2"));

        NodeId nueva = t.tree.addChild(t.c, "P4", "new", IMG_PAGINA);
        // C was empty, so the new page is its first row.
        QCOMPARE(nombre(model.index(0, 0, model.indexOf(t.c))), QStringLiteral("new"));
        t.tree.remove(t.a);
        // Removing A also takes b, which sits under it, so the persistent index to beta becomes
        // invalid.
        QVERIFY(!beta.isValid());
        // Only C is left under the root, and its first child is the page added above.
        QCOMPARE(model.rowCount(raiz), 1);
        QCOMPARE(model.nodeAt(model.index(0, 0, model.index(0, 0, raiz))), nueva);
        // Removing the root empties the model. A new root then shows again as the single top row.
        t.tree.remove(t.r);
        QCOMPARE(model.rowCount(), 0);
        t.tree.addRoot("CR", "Again", IMG_RAIZ);
        QCOMPARE(nombre(model.index(0, 0)), QStringLiteral("Again"));
    }

    void treeModelShowsPicturesAndAsksForCheckChanges() {
        Arbol t;
        TaskTreeModel model(t.tree);
        // Selected and expanded images are set only on A, so its plain decoration stays the folder
        // image until it is expanded.
        t.tree.setSelectedImage(t.a, IMG_CARPETA_ABIERTA);
        t.tree.setExpandedImage(t.a, IMG_CARPETA_ABIERTA);
        QModelIndex a = model.indexOf(t.a);
        auto clave = [](const QVariant& v) { return qvariant_cast<QIcon>(v).cacheKey(); };
        // Icons are compared by cacheKey, so the checks pass only when the model returns icons
        // that share the image table's cache keys.
        const auto carpeta = ImagenesArbol::imagen(IMG_CARPETA).cacheKey();
        const auto abierta = ImagenesArbol::imagen(IMG_CARPETA_ABIERTA).cacheKey();
        QCOMPARE(clave(a.data(Qt::DecorationRole)), carpeta);
        QCOMPARE(clave(a.data(TaskTreeModel::SelectedDecorationRole)), abierta);
        t.tree.setExpanded(t.a, true);
        // Once A is expanded, the decoration role switches to the expanded image.
        QCOMPARE(clave(a.data(Qt::DecorationRole)), abierta);

        // The window cascades a check change itself; the model only asks.
        QSignalSpy pedido(&model, &TaskTreeModel::checkChangeRequested);
        // setData reports success and emits checkChangeRequested with the node and the new state,
        // yet leaves the node's checked flag untouched.
        QVERIFY(model.setData(a, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(pedido.size(), 1);
        QCOMPARE(pedido[0][0].value<NodeId>(), t.a);
        QCOMPARE(pedido[0][1].toBool(), true);
        QVERIFY(!t.tree.node(t.a).checked);
    }

    void pageListShowsOneFolderAndFollowsIt() {
        Arbol t;
        PageListModel lista(t.tree);
        QAbstractItemModelTester tester(&lista,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // State names are indexed by the tag's last digit, so a1's digit 1 gives Minimised.
        lista.setNombresEstado(sl({"Normal", "Minimised", "Maximised"}));
        lista.listar(t.a);
        // A holds a1 and a2, since b is not moved in this test.
        QCOMPARE(lista.rowCount(), 2);
        QStringList fila;
        for (int c = 0; c < PageListModel::kColumnas; ++c)
            fila << lista.index(0, c).data().toString();
        QCOMPARE(fila, sl({"one", "http://a.example/", "desc", "keys", "notes", "1/2/24 10:00",
                           "Minimised"}));
        // A folder shows no window state.
        QCOMPARE(lista.index(1, 6).data().toString(), QString());

        // Listing the root gives A, beta and gamma, with beta at row 1.
        lista.listar(t.r);
        QCOMPARE(lista.index(1, 0).data().toString(), QStringLiteral("beta"));
        QCOMPARE(lista.index(1, 6).data().toString(), QString());  // "7" names no state

        NodeId d = t.tree.addChild(t.r, "P9", "delta", IMG_PAGINA);
        // The new page is appended after A, beta and gamma, at row 3.
        QCOMPARE(lista.rowOf(d), 3);
        QVERIFY(t.tree.move(t.b, t.c));  // out of the listed folder
        // Moving beta under C drops it from the root's list, leaving 3 rows.
        QCOMPARE(lista.rowCount(), 3);
        QCOMPARE(lista.rowOf(t.b), -1);
        QVERIFY(t.tree.move(t.a1, t.r));  // into it
        // The page is appended at the end: A, gamma, delta, then one at row 3.
        QCOMPARE(lista.nodeAt(3), t.a1);
        t.tree.remove(d);
        // Removing delta leaves A, gamma and one.
        QCOMPARE(lista.rowCount(), 3);

        // Removing the listed folder, or a folder above it, empties the list.
        lista.listar(t.a2);
        // a2 lies inside A, so removing A makes the list forget its folder.
        t.tree.remove(t.a);
        QCOMPARE(lista.carpeta(), kNoNode);
        QCOMPARE(lista.rowCount(), 0);
    }

    // Undo and redo put entries back at their rows, move them back and
    // replace the whole tree: both models stay consistent (the testers
    // check every signal) and their rows name the restored nodes.
    void modelsFollowUndoAndRedo() {
        Arbol t;
        TaskTreeModel model(t.tree);
        PageListModel lista(t.tree);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester listaTester(
            &lista, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // From here on the history records the tree's edits. The removal, the move and the grouped
        // step below are undone as three steps.
        Historial h(t.tree);
        lista.listar(t.r);
        auto filas = [&](const QModelIndex& padre) {
            QStringList r;
            for (int i = 0; i < model.rowCount(padre); ++i)
                r << nombre(model.index(i, 0, padre));
            return r;
        };

        t.tree.remove(t.a);
        QVERIFY(t.tree.move(t.b, t.c));
        {
            // The Paso groups removing the root and adding a new one into one Eliminacion step,
            // which is undone and redone as a whole.
            Historial::Paso paso(h, TipoPaso::Eliminacion);
            t.tree.remove(t.r);
            t.tree.addRoot("CR", "Empty", IMG_RAIZ);
        }
        for (int i = 0; i < 3; ++i)
            QVERIFY(h.deshacer().hecho);
        const QModelIndex raiz = model.index(0, 0);
        QCOMPARE(filas(raiz), sl({"Alpha", "beta", "gamma"}));
        QCOMPARE(filas(model.indexOf(t.tree.find("C2"))), sl({"one", "two"}));
        QCOMPARE(lista.carpeta(), kNoNode);  // its folder went with the root
        lista.listar(t.tree.root());
        // Restored nodes are looked up again by key.
        QCOMPARE(lista.nodeAt(1), t.tree.find("P3"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(h.rehacer().hecho);
        // Redoing all three ends on the grouped step: a bare root named Empty.
        QCOMPARE(filas(model.index(0, 0)), QStringList());
        QCOMPARE(nombre(model.index(0, 0)), QStringLiteral("Empty"));
    }
};

QTEST_MAIN(TaskTreeModelWidgetTest)
#include "TaskTreeModelWidgetTest.moc"
