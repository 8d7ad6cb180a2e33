// Moves of pages and folders by Ctrl-dragging them in the main window's tree
// and page list. The drags are real: xdotool moves the pointer and presses
// the button and Ctrl through XTest, so Qt's own drag loop runs as for a user.

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

#include <memory>

#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "support/AperturaRegistrada.h"
#include "support/DialogosDePrueba.h"
#include "support/TempDir.h"
#include "tree/ArrastreTareas.h"
#include "tree/ImagenesArbol.h"
#include "tree/PageListModel.h"
#include "tree/TaskStore.h"
#include "tree/TaskTreeModel.h"
#include "tree/frmDetalles.h"

using namespace tarvelo;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

QStringList sl(std::initializer_list<const char*> texts) {
    QStringList r;
    for (const char* t : texts)
        r << u(t);
    return r;
}

// My pages
//   News (C2, expanded): Daily (P2), Sub (C3, expanded): Deep (P4)
//   Home (P3)
//   Empty (C5)
//   Aardvark (P5)
std::string tareasDePrueba() {
    TaskTree t;
    NodeId r = t.addRoot("CR", "My pages", IMG_RAIZ);
    NodeId news = t.addChild(r, "C2", "News", IMG_CARPETA);
    t.addChild(news, "P2", "Daily", IMG_PAGINA);
    NodeId sub = t.addChild(news, "C3", "Sub", IMG_CARPETA);
    t.addChild(r, "P3", "Home", IMG_PAGINA);
    t.addChild(sub, "P4", "Deep", IMG_PAGINA);
    t.addChild(r, "C5", "Empty", IMG_CARPETA);
    t.addChild(r, "P5", "Aardvark", IMG_PAGINA);
    for (NodeId id : t.collectionOrder())
        if (id != r)
            t.setTag(id, "http://x.example/|||||0");
    for (NodeId f : {r, news, sub})
        t.setExpanded(f, true);
    return *encodeTareas(t);
}

}  // namespace

class ArrastreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    Ejecucion run;
    test::DialogosDePrueba dialogos;
    test::AperturaRegistrada paginas{run, dialogos};
    // The program's menu window, whose pop-ups the main window uses.
    std::unique_ptr<frmMenuPpal> menu;
    std::unique_ptr<frmPpal> ppal;

    QTreeView* vista(const QString& nombre) { return ppal->findChild<QTreeView*>(nombre); }
    QTreeView* trv() { return vista(QStringLiteral("trvTareas")); }
    QTreeView* lsv() { return vista(QStringLiteral("lsvTareas")); }
    TaskTree& tree() { return ppal->tree(); }
    NodeId nodo(const QString& key) { return tree().find(key.toStdString()); }

    // The tree as "name[children]", so that a whole tree is compared at once.
    QString arbol(NodeId id = kNoNode) {
        if (id == kNoNode)
            id = tree().root();
        const TaskNode& n = tree().node(id);
        QString s = QString::fromStdString(n.text);
        if (n.children.empty())
            return s;
        QStringList hijos;
        for (NodeId c : n.children)
            hijos << arbol(c);
        return s + QLatin1Char('[') + hijos.join(QLatin1Char(' ')) + QLatin1Char(']');
    }
    QStringList filas() {
        QStringList r;
        for (int i = 0; i < ppal->modeloLista()->rowCount(); ++i)
            r << ppal->modeloLista()->index(i, 0).data().toString();
        return r;
    }
    QString filaSeleccionada() {
        const QModelIndexList s = lsv()->selectionModel()->selectedRows();
        return s.size() == 1 ? s.first().data().toString() : QString();
    }

    // Where the entry with the key lies in the view; in the list an empty key
    // stands for the empty area below the rows.
    QPoint punto(QTreeView* v, const QString& key) {
        if (v == trv())
            return trv()->visualRect(ppal->modeloArbol()->indexOf(nodo(key))).center();
        if (key.isEmpty())
            return QPoint(20, lsv()->viewport()->height() - 4);
        const int fila = ppal->modeloLista()->rowOf(nodo(key));
        return lsv()->visualRect(ppal->modeloLista()->index(fila, 0)).center();
    }

    // A left-button drag from one point to another, with or without Ctrl
    // held, done by xdotool; returns when the release has been handled.
    void arrastrar(QTreeView* desde, QPoint a, QTreeView* hasta, QPoint b, bool ctrl) {
        const QPoint ga = desde->viewport()->mapToGlobal(a);
        const QPoint gb = hasta->viewport()->mapToGlobal(b);
        auto mover = [](QStringList& args, QPoint p) {
            args << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y());
        };
        QStringList args;
        mover(args, ga);
        if (ctrl)
            args << QStringLiteral("keydown") << QStringLiteral("ctrl");
        args << QStringLiteral("mousedown") << QStringLiteral("1");
        // Past the drag distance first, then across to the target.
        mover(args, ga + QPoint(8, 0));
        mover(args, ga + QPoint(16, 0));
        for (int i = 1; i <= 4; ++i)
            mover(args, ga + QPoint(16, 0) + (gb - ga - QPoint(16, 0)) * i / 4);
        mover(args, gb);
        args << QStringLiteral("mouseup") << QStringLiteral("1");
        if (ctrl)
            args << QStringLiteral("keyup") << QStringLiteral("ctrl");
        ppal->arrastre()->impedirArrastre();
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), args);
        QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 20000);
        QCOMPARE(xdotool.exitCode(), 0);
        // The press set the dragged node and the button is up again.
        QTRY_VERIFY_WITH_TIMEOUT(
            ppal->arrastre()->arrastrable() && QGuiApplication::mouseButtons() == Qt::NoButton,
            20000);
    }

    // A drag-over event with a dragged entry, as Qt sends it to a view: the
    // view is entered first, which makes it the drag's target, and left after.
    void sobre(QTreeView* v, QPoint p, const QString& key) {
        QMimeData datos;
        datos.setData(ArrastreTareas::kFormato,
                      key.toUtf8() + '\n' + QByteArray::number(QCoreApplication::applicationPid()));
        QDragEnterEvent entra(p, Qt::MoveAction, &datos, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(v->viewport(), &entra);
        QVERIFY(entra.isAccepted());
        QDragMoveEvent e(p, Qt::MoveAction, &datos, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(v->viewport(), &e);
        QVERIFY(e.isAccepted());
        QDragLeaveEvent sale;
        QApplication::sendEvent(v->viewport(), &sale);
    }

  private slots:
    void initTestCase() {}

    void init() {
        dir = std::make_unique<test::TempDir>();
        run.dataDir = dir->path();
        run.idiomaActual = "English";
        run.posVentanas[POS_PPAL] = {150, 150};
        dir->write("Tareas.mwl", tareasDePrueba());
        run.dicOpciones.set("optIniPag", "0");
        dialogos.limpiar();
        menu = std::make_unique<frmMenuPpal>(run, dialogos);
        ppal = std::make_unique<frmPpal>(run, dialogos, paginas, *menu);
        ppal->Cargar();
        ppal->show();
        QVERIFY(QTest::qWaitForWindowExposed(ppal.get()));
        // The pointer rests inside the window, which thus stays extended.
        QCursor::setPos(ppal->geometry().center());
        ppal->activateWindow();
        QTRY_VERIFY(ppal->isActiveWindow());
    }

    void cleanup() {
        ppal.reset();
        dir.reset();
    }

    void moves_data() {
        QTest::addColumn<QString>("desde");  // the view the drag starts in
        QTest::addColumn<QString>("origen");
        QTest::addColumn<QString>("hasta");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("movido");
        QTest::addColumn<QString>("esperado");   // the whole tree afterwards
        QTest::addColumn<QStringList>("lista");  // rows of the page list afterwards
        const char* const antes = "My pages[Empty News[Daily Sub[Deep]] Aardvark Home]";
        const std::initializer_list<const char*> raiz{"Empty", "News", "Aardvark", "Home"};
        auto fila = [](const char* nombre, const char* desde, const char* origen, const char* hasta,
                       const char* destino, bool ctrl, bool movido, const char* esperado,
                       std::initializer_list<const char*> lista) {
            QTest::newRow(nombre) << u(desde) << u(origen) << u(hasta) << u(destino) << ctrl
                                  << movido << u(esperado) << sl(lista);
        };
        fila("page onto a folder of the tree", "trvTareas", "P2", "trvTareas", "C5", true, true,
             "My pages[Empty[Daily] News[Sub[Deep]] Aardvark Home]", {"Daily"});
        // The root's children are ordered again at once, folders first.
        fila("folder onto the root", "trvTareas", "C3", "trvTareas", "CR", true, true,
             "My pages[Empty News[Daily] Sub[Deep] Aardvark Home]",
             {"Empty", "News", "Sub", "Aardvark", "Home"});
        fila("page onto a page of the tree: into its folder", "trvTareas", "P3", "trvTareas", "P4",
             true, true, "My pages[Empty News[Daily Sub[Deep Home]] Aardvark]", {"Deep", "Home"});
        // Another folder keeps the moved entry last until it is next expanded.
        fila("list row onto a tree folder", "lsvTareas", "P5", "trvTareas", "C2", true, true,
             "My pages[Empty News[Daily Sub[Deep] Aardvark] Home]", {"Daily", "Sub", "Aardvark"});
        fila("tree page onto a folder row of the list", "trvTareas", "P4", "lsvTareas", "C5", true,
             true, "My pages[Empty[Deep] News[Daily Sub] Aardvark Home]", {"Deep"});
        fila("list row onto a page row: into the listed folder", "lsvTareas", "C5", "lsvTareas",
             "P3", true, true, antes, raiz);
        fila("folder into its own subfolder is refused", "trvTareas", "C2", "trvTareas", "C3", true,
             false, antes, raiz);
        fila("onto empty list area nothing moves", "lsvTareas", "P3", "lsvTareas", "", true, false,
             antes, raiz);
        // The press and the move select Empty, as a view selects under a held
        // button; the list follows that selection.
        fila("without Ctrl nothing moves", "trvTareas", "P2", "trvTareas", "C5", false, false,
             antes, {});
    }

    void moves() {
        QFETCH(QString, desde);
        QFETCH(QString, origen);
        QFETCH(QString, hasta);
        QFETCH(QString, destino);
        QFETCH(bool, ctrl);
        QFETCH(bool, movido);
        QFETCH(QString, esperado);
        QFETCH(QStringList, lista);
        QCOMPARE(filas(), sl({"Empty", "News", "Aardvark", "Home"}));
        QVERIFY(!ppal->tareas().flgTrvSucio());

        QTreeView* vo = vista(desde);
        QTreeView* vd = vista(hasta);
        arrastrar(vo, punto(vo, origen), vd, punto(vd, destino), ctrl);
        QCOMPARE(ppal->arrastre()->nodoArrastrado(), nodo(origen));

        QCOMPARE(arbol(), esperado);
        QCOMPARE(filas(), lista);
        // The folder-name box names the folder the list shows.
        QCOMPARE(ppal->findChild<QLineEdit*>(QStringLiteral("txtDescrip"))->text(),
                 QString::fromStdString(tree().node(ppal->modeloLista()->carpeta()).text));
        QCOMPARE(ppal->arrastre()->resalteArbol(), kNoNode);
        QCOMPARE(ppal->arrastre()->resalteLista(), -1);
        QVERIFY(dialogos.cajas.empty());
        QCOMPARE(ppal->tareas().flgTrvSucio(), movido);
        if (movido) {
            // The moved entry is selected in the tree and in the list.
            QCOMPARE(ppal->claveNodoSeleccionado(), origen);
            QCOMPARE(filaSeleccionada(), QString::fromStdString(tree().node(nodo(origen)).text));
        }
    }

    // Ctrl does not toggle the tree's selection: a Ctrl-click on the selected
    // node keeps it selected and acts as a click.
    void ctrlClickKeepsTheTreeSelection() {
        const QPoint p = punto(trv(), QStringLiteral("C2"));
        QTest::mouseClick(trv()->viewport(), Qt::LeftButton, {}, p);
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("C2"));
        QTest::mouseClick(trv()->viewport(), Qt::LeftButton, Qt::ControlModifier, p);
        QCOMPARE(ppal->claveNodoSeleccionado(), QStringLiteral("C2"));
        QCOMPARE(ppal->strNodoActual(), QStringLiteral("C2"));
        QVERIFY(ppal->arrastre()->arrastrable());
        QCOMPARE(ppal->arrastre()->nodoArrastrado(), nodo(QStringLiteral("C2")));
        QCOMPARE(filas(), sl({"Daily", "Sub"}));
    }

    // After a refused move, expanding a folder still orders its children.
    void refusedMoveLeavesOrderingOn() {
        arrastrar(trv(), punto(trv(), QStringLiteral("C2")), trv(),
                  punto(trv(), QStringLiteral("C3")), true);
        QCOMPARE(arbol(), QStringLiteral("My pages[Empty News[Daily Sub[Deep]] Aardvark Home]"));
        const QModelIndex news = ppal->modeloArbol()->indexOf(nodo(QStringLiteral("C2")));
        trv()->collapse(news);
        trv()->expand(news);
        QCOMPARE(arbol(nodo(QStringLiteral("C2"))), QStringLiteral("News[Sub[Deep] Daily]"));
    }

    // The node or row under the pointer is marked and drawn as selected; the
    // views scroll one line per drag-over event near their edges.
    void dragOverHighlightsAndScrolls() {
        const NodeId vacia = nodo(QStringLiteral("C5"));
        for (int i = 0; i < 80; ++i)
            tree().addChild(vacia, "P" + std::to_string(100 + i), "Filler " + std::to_string(i),
                            IMG_PAGINA);
        trv()->expand(ppal->modeloArbol()->indexOf(vacia));
        ppal->ListarDetalles(QStringLiteral("C5"));
        QCoreApplication::processEvents();
        const QString arrastrado = QStringLiteral("P3");

        // Tree: the node under the pointer.
        QScrollBar* barraArbol = trv()->verticalScrollBar();
        QVERIFY(barraArbol->maximum() > 10);
        barraArbol->setValue(barraArbol->maximum() / 2);
        const int medio = barraArbol->value();
        const QRect fila = trv()->visualRect(trv()->indexAt(trv()->viewport()->rect().center()));
        sobre(trv(), fila.center(), arrastrado);
        const NodeId marcado = ppal->arrastre()->resalteArbol();
        QCOMPARE(marcado, ppal->modeloArbol()->nodeAt(trv()->indexAt(fila.center())));
        QCOMPARE(barraArbol->value(), medio);
        const QColor resalte = trv()->palette().color(QPalette::Active, QPalette::Highlight);
        const QPoint fondo(fila.right() - 3, fila.center().y());
        QTRY_COMPARE(trv()->viewport()->grab().toImage().pixelColor(fondo).rgb(), resalte.rgb());
        // Near the top edge: one line up per event; near the bottom: down.
        for (int paso = 1; paso <= 2; ++paso) {
            sobre(trv(), QPoint(10, 2), arrastrado);
            QCOMPARE(barraArbol->value(), medio - paso * barraArbol->singleStep());
        }
        sobre(trv(), QPoint(10, trv()->viewport()->height() - 2), arrastrado);
        QCOMPARE(barraArbol->value(), medio - barraArbol->singleStep());

        // List: a row marks itself and its node in the tree; empty area clears
        // the list's mark and keeps the tree's.
        ppal->ListarDetalles(QStringLiteral("CR"));
        QCoreApplication::processEvents();
        const QPoint news = punto(lsv(), QStringLiteral("C2"));
        sobre(lsv(), news, arrastrado);
        QCOMPARE(ppal->arrastre()->resalteLista(), 1);
        QCOMPARE(ppal->arrastre()->resalteArbol(), nodo(QStringLiteral("C2")));
        const QPoint fondoLista(lsv()->visualRect(ppal->modeloLista()->index(1, 0)).right() - 3,
                                news.y());
        QTRY_COMPARE(lsv()->viewport()->grab().toImage().pixelColor(fondoLista).rgb(),
                     resalte.rgb());
        QVERIFY(trv()->viewport()->grab().toImage().pixelColor(fondo).rgb() != resalte.rgb());
        sobre(lsv(), punto(lsv(), QString()), arrastrado);
        QCOMPARE(ppal->arrastre()->resalteLista(), -1);
        QCOMPARE(ppal->arrastre()->resalteArbol(), nodo(QStringLiteral("C2")));
        // Near the list's top both views scroll up one line.
        barraArbol->setValue(medio);
        sobre(lsv(), QPoint(10, 1), arrastrado);
        QCOMPARE(barraArbol->value(), medio - barraArbol->singleStep());
        // A drag of something else is not taken for an entry.
        QMimeData texto;
        texto.setText(QStringLiteral("P3"));
        QDragEnterEvent otro(news, Qt::MoveAction, &texto, Qt::LeftButton, Qt::ControlModifier);
        QApplication::sendEvent(lsv()->viewport(), &otro);
        QVERIFY(!otro.isAccepted());
    }
};

QTEST_MAIN(ArrastreTest)
#include "ArrastreTest.moc"
