// The main window's title strip on the test display: the pointer collapses
// and extends the window, the mini toolbar shows the icon under the pointer
// and commands the test client's windows, the control buttons change width,
// state and stacking, links dropped on icon 1 become pages, and the window
// collapses before other windows come up.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <functional>
#include <memory>

#include "app/FiltroX11.h"
#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/AperturaPaginas.h"
#include "browser/VentanasPpal.h"
#include "lang/Textos.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/AperturaRegistrada.h"
#include "support/DialogosDePrueba.h"
#include "support/TempDir.h"
#include "support/TestClient.h"
#include "tree/TaskTree.h"
#include "tree/frmDetalles.h"
#include "window/AutoExtensible.h"
#include "window/BarraPpal.h"
#include "window/ImagenSvg.h"
#include "window/Twips.h"

using namespace tarvelo;
using platform::WindowId;

namespace {

constexpr const char* kClase = "TvlBarraPrueba";

// What xprop prints for a property of a window ("-root" for the root).
QString xprop(const QString& ventana, const char* propiedad) {
    QProcess p;
    QStringList args =
        ventana == u"-root" ? QStringList{ventana} : QStringList{QStringLiteral("-id"), ventana};
    args << QLatin1String(propiedad);
    p.start(QStringLiteral("xprop"), args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class BarraPpalTest : public QObject {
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
    QList<QPair<QString, int>> lanzados;

    ImagenSvg* img(const QString& nombre) { return ppal->findChild<ImagenSvg*>(nombre); }
    ImagenSvg* icono(int i) { return img(QStringLiteral("imgMiniTB(%1)").arg(i)); }
    ImagenSvg* control(int i) { return img(QStringLiteral("imgControls(%1)").arg(i)); }
    QList<int> iconosVisibles() {
        QList<int> r;
        for (int i = 0; i < 10; ++i)
            if (!icono(i)->isHidden())
                r << i;
        return r;
    }

    // Height in pixels of the collapsed window, and of the window extended
    // by an extension (which can stop short of the load's height).
    static int altoContraido() { return twips::aPixelesY(window::kAltoContraido); }
    int altoExtendido() {
        const int h = window::AutoExtensible::alturaExtendida(
            twips::deY(ppal->screen()->geometry().height()), twips::deY(ppal->y()));
        return twips::aPixelesY(window::AutoExtensible::alturasExtender(h).back());
    }
    bool extendido() { return ppal->height() > twips::aPixelesY(400); }

    // A real pointer move on the display, to a point of the window in
    // twips; the window receives the motion as from a mouse.
    void apuntar(int xTwips, int yTwips) {
        apuntarGlobal(ppal->mapToGlobal(twips::aPixeles(xTwips, yTwips)));
    }
    void apuntarGlobal(const QPoint& p) {
        QCursor::setPos(p);
        QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), p, 10000);
    }
    // Moves the pointer to a point of the window (pixels) until the
    // condition holds: it moves by a pixel back and forth, since a move that
    // comes before the window manager has placed the window, or that merges
    // with the one before, reaches no widget.
    bool apuntarHasta(const QPoint& p, const std::function<bool()>& cond) {
        const QDeadlineTimer limite(10000);
        for (int paso = 0; !limite.hasExpired(); ++paso) {
            QCursor::setPos(ppal->mapToGlobal(p + QPoint(paso % 2, 0)));
            QTest::qWait(50);
            if (cond())
                return true;
        }
        return false;
    }
    bool sobreHasta(const QWidget* w, const std::function<bool()>& cond) {
        return apuntarHasta(w->geometry().center(), cond);
    }

    // The left button of the real pointer: "click", "mousedown" or "mouseup".
    static void boton(const char* accion) {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QLatin1String(accion), QStringLiteral("1")}),
                 0);
    }

    WindowId idPpal() { return static_cast<WindowId>(ppal->winId()); }
    bool encima() {
        return xprop(QString::number(idPpal()), "_NET_WM_STATE").contains(u"_NET_WM_STATE_ABOVE");
    }

  private slots:
    void initTestCase() {
        x11 = std::make_unique<VentanasX11DeQt>(0);
        ws = x11->get();
        QVERIFY(ws);
    }

    void cleanupTestCase() { run.windowSystem = nullptr; }

    void init() {
        dir = std::make_unique<test::TempDir>();
        run.dataDir = dir->path();
        run.idiomaActual = "English";
        run.posVentanas[POS_PPAL] = {150, 150};
        run.windowSystem = ws;
        run.claseNavegador = kClase;
        run.dicOpciones.set("optIniPag", "0");
        run.dicOpciones.set("optExeJyC", "0");
        dialogos.limpiar();
        lanzados.clear();
        paginas.alLanzar = ([this](const QString& a, int d) { lanzados.append({a, d}); });
        // The pointer starts inside the window, which thus stays extended.
        apuntarGlobal(twips::aPixeles(150, 150) + QPoint(100, 300));
        menu = std::make_unique<frmMenuPpal>(run, dialogos);
        ppal = std::make_unique<frmPpal>(run, dialogos, paginas, *menu);
        ppal->Cargar();
        ppal->show();
        QVERIFY(QTest::qWaitForWindowExposed(ppal.get()));
        QVERIFY(extendido());
    }

    void cleanup() {
        if (ppal && ppal->detalles())
            delete ppal->detalles();
        ppal.reset();
        dir.reset();
    }

    void pointerCollapsesAndExtendsTheWindowAndShowsOneIconAtATime() {
        // Inside the window the pointer check leaves it extended.
        ppal->VigilarPuntero();
        QVERIFY(ppal->barra()->estado().flgExtendido());
        const int altoCarga = ppal->height();

        // Outside, the keyboard timer's pointer check collapses it to the strip.
        apuntarGlobal(ppal->geometry().bottomRight() + QPoint(200, 0));
        QTRY_COMPARE_WITH_TIMEOUT(ppal->height(), altoContraido(), 10000);
        QVERIFY(!ppal->barra()->estado().flgExtendido());
        QVERIFY(ppal->barra()->estado().flgAcomodar());

        // Along the strip: only the icon under the pointer, in twips from the
        // window's left (the title picture starts at -30).
        const struct {
            int x;
            int icono;
        } recorrido[] = {{1150, 3}, {2200, 7}, {1800, 5}};
        for (const auto& paso : recorrido)
            QVERIFY(apuntarHasta(twips::aPixeles(paso.x, 120),
                                 [&] { return iconosVisibles() == QList<int>{paso.icono}; }));

        // Onto icon 0: shown over the title, then moving on it extends.
        QVERIFY(apuntarHasta(twips::aPixeles(150, 120),
                             [&] { return iconosVisibles() == QList<int>{0}; }));
        QVERIFY(apuntarHasta(twips::aPixeles(150, 120),
                             [&] { return ppal->height() == altoExtendido(); }));
        QVERIFY(ppal->barra()->estado().flgExtendido());
        QVERIFY(ppal->height() <= altoCarga);

        // Off the strip into the window: the icon goes, the window stays.
        apuntar(1500, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(iconosVisibles().isEmpty(), 10000);
        QCOMPARE(ppal->height(), altoExtendido());
    }

    void leftDragOnTheTitleMovesTheWindow() {
        const QPoint inicio = ppal->pos();
        // Between the icons' spans the pointer is over the title picture itself.
        const QPoint titulo = twips::aPixeles(3200, 135);
        QVERIFY(apuntarHasta(titulo, [&] {
            return QApplication::widgetAt(QCursor::pos()) == img(QStringLiteral("imgTítulo"));
        }));
        QVERIFY(iconosVisibles().isEmpty());
        const QPoint global = ppal->mapToGlobal(titulo);
        boton("mousedown");
        for (int paso = 1; paso <= 4; ++paso)
            QCOMPARE(QProcess::execute(
                         QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QString::number(global.x() + 20 * paso),
                          QString::number(global.y() + 15 * paso)}),
                     0);
        boton("mouseup");
        QTRY_COMPARE_WITH_TIMEOUT(ppal->pos(), inicio + QPoint(80, 60), 10000);
    }

    void miniToolbarIconMinimisesTheFrontBrowserWindowAndBringsTheNext() {
        test::TestClient cliente;
        const WindowId a = cliente.open("a", kClase, "Page A");
        const WindowId b = cliente.open("b", kClase, "Page B");
        QVERIFY(a && b);
        QTRY_COMPARE_WITH_TIMEOUT(ws->findWindow(kClase, std::nullopt), b, 10000);
        // The next window is the next row of the browser-window list.
        QTRY_VERIFY_WITH_TIMEOUT((ppal->ventanas()->ActualizarResultados(),
                                  ppal->ventanas()->seguimiento().filas().size() == 2),
                                 10000);

        QVERIFY(sobreHasta(icono(5), [&] { return iconosVisibles() == QList<int>{5}; }));
        boton("mousedown");
        QTRY_VERIFY_WITH_TIMEOUT(icono(5)->borde(), 10000);
        QVERIFY(!ws->isMinimised(b));
        boton("mouseup");
        QTRY_VERIFY_WITH_TIMEOUT(!icono(5)->borde(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(ws->isMinimised(b), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(xprop(QStringLiteral("-root"), "_NET_ACTIVE_WINDOW")
                                     .contains(QStringLiteral("0x%1").arg(a, 0, 16)),
                                 10000);
        QVERIFY(!ws->isMinimised(a));
    }

    void widthToggleSpansTheScreenAndComesBack() {
        const QRect antes = ppal->geometry();
        const QRect pantalla = ppal->screen()->geometry();
        QVERIFY(sobreHasta(control(0), [&] { return !control(0)->isHidden(); }));
        boton("click");
        QTRY_COMPARE_WITH_TIMEOUT(ppal->geometry().left(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ppal->width(), pantalla.width(), 10000);
        QVERIFY(ppal->barra()->estado().flgAnchoTotal());
        QCOMPARE(img(QStringLiteral("imgControles"))->imagen(),
                 img(QStringLiteral("imgControlesMI"))->imagen());
        QCOMPARE(control(0)->imagen(), img(QStringLiteral("imgWidthMin"))->imagen());
        // The layout follows the width: the buttons at the right end.
        QTRY_COMPARE_WITH_TIMEOUT(img(QStringLiteral("imgControles"))->geometry().right(),
                                  ppal->width() - 1, 10000);

        QVERIFY(sobreHasta(control(0), [&] { return !control(0)->isHidden(); }));
        boton("click");
        QTRY_COMPARE_WITH_TIMEOUT(ppal->width(), antes.width(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ppal->geometry().left(), antes.left(), 10000);
        QCOMPARE(img(QStringLiteral("imgControles"))->imagen(),
                 img(QStringLiteral("imgControlesMD"))->imagen());
        QCOMPARE(control(0)->imagen(), img(QStringLiteral("imgWidthMax"))->imagen());
    }

    void maximiseDropsTopmostAndRestoreBringsItBack() {
        QTRY_VERIFY_WITH_TIMEOUT(encima(), 10000);
        QVERIFY(sobreHasta(control(2), [&] { return !control(2)->isHidden(); }));
        boton("click");
        QTRY_VERIFY_WITH_TIMEOUT(ppal->isMaximized(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!encima(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ppal->height(), ppal->screen()->geometry().height(), 10000);
        QCOMPARE(img(QStringLiteral("imgControles"))->imagen(),
                 img(QStringLiteral("imgControlesR"))->imagen());
        QCOMPARE(control(2)->toolTip(), img(QStringLiteral("imgRestaurar"))->toolTip());

        // While maximised the width toggle shows no highlight and does
        // nothing, and the window neither collapses nor extends.
        QVERIFY(sobreHasta(control(1), [&] { return !control(1)->isHidden(); }));
        QVERIFY(sobreHasta(control(0), [&] { return control(1)->isHidden(); }));
        QVERIFY(control(0)->isHidden());
        ppal->barra()->clicControl(0);
        QVERIFY(!ppal->barra()->estado().flgAnchoTotal());
        QVERIFY(ppal->isMaximized());
        ppal->ExtenderContraer();
        QCOMPARE(ppal->height(), ppal->screen()->geometry().height());
        QVERIFY(ppal->barra()->estado().flgExtendido());

        QVERIFY(sobreHasta(control(2), [&] { return !control(2)->isHidden(); }));
        boton("click");
        QTRY_VERIFY_WITH_TIMEOUT(!ppal->isMaximized(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(encima(), 10000);
        QCOMPARE(img(QStringLiteral("imgControles"))->imagen(),
                 img(QStringLiteral("imgControlesMD"))->imagen());
        QCOMPARE(control(2)->toolTip(), img(QStringLiteral("imgMaximizar"))->toolTip());
    }

    void minimiseTakesTheOtherWindowsAlongAndRestoreBringsThemBack() {
        QWidget otra;
        otra.setObjectName(QStringLiteral("frmOtra"));
        otra.setWindowTitle(QStringLiteral("Otra"));
        otra.resize(200, 100);
        otra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&otra));

        QVERIFY(sobreHasta(control(1), [&] { return !control(1)->isHidden(); }));
        boton("click");
        QTRY_VERIFY_WITH_TIMEOUT(ws->isMinimised(idPpal()), 10000);
        QVERIFY(otra.isHidden());

        // Restored by the window manager, as from a task bar.
        ws->sendSystemCommand(idPpal(), platform::SystemCommand::Restore);
        QTRY_VERIFY_WITH_TIMEOUT(!ws->isMinimised(idPpal()), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(otra.isVisible(), 10000);
        // Normal again, the window collapses and extends as before.
        QVERIFY(!ppal->isMinimized());
        ppal->ExtenderContraer();
        QTRY_COMPARE_WITH_TIMEOUT(ppal->height(), altoContraido(), 10000);
    }

    void closeButtonAsksFirst() {
        std::size_t preguntas = 0;
        for (const auto respuesta : {QMessageBox::No, QMessageBox::Yes}) {
            dialogos.respuestas.push_back(respuesta);
            // Each move shows its own highlight, so none is lost to the
            // merging of pointer motions.
            QVERIFY(sobreHasta(control(2), [&] { return !control(2)->isHidden(); }));
            QVERIFY(sobreHasta(control(3), [&] { return !control(3)->isHidden(); }));
            boton("click");
            ++preguntas;
            QTRY_COMPARE_WITH_TIMEOUT(dialogos.cajas.size(), preguntas, 10000);
            QCOMPARE(dialogos.cajas.back().text, Textos(run).campoMensaje(7, 0));
            QTRY_COMPARE_WITH_TIMEOUT(ppal->isVisible(), respuesta == QMessageBox::No, 10000);
        }
    }

    void dropOnIconOne_data() {
        QTest::addColumn<bool>("texto");
        QTest::addColumn<bool>("archivos");
        QTest::addColumn<int>("teclas");
        QTest::addColumn<QString>("pagina");   // address of the new page, if any
        QTest::addColumn<QString>("lanzado");  // address opened in the browser, if any
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("link") << true << false << 0 << "http://soltado.example/"
                              << "";
        QTest::newRow("link with Ctrl and Shift")
            << true << false << ctrlShift << "http://soltado.example/"
            << "";
        QTest::newRow("files") << false << true << 0 << "/tmp/b.html"
                               << "";
        QTest::newRow("files with Ctrl") << false << true << ctrl << ""
                                         << "/tmp/b.html";
        QTest::newRow("link with Ctrl") << true << false << ctrl << ""
                                        << "";
    }

    void dropOnIconOne() {
        QFETCH(bool, texto);
        QFETCH(bool, archivos);
        QFETCH(int, teclas);
        QFETCH(QString, pagina);
        QFETCH(QString, lanzado);
        QMimeData datos;
        if (texto)
            datos.setText(QStringLiteral("http://soltado.example/"));
        if (archivos)
            datos.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.html")),
                           QUrl::fromLocalFile(QStringLiteral("/tmp/b.html"))});
        const auto acciones = Qt::CopyAction | Qt::LinkAction;
        const auto mods = Qt::KeyboardModifiers(teclas);
        // Dragged over the inactive title, icon 1 comes up under the pointer.
        ImagenSvg* sf = img(QStringLiteral("imgTítuloSF"));
        sf->show();
        const QPoint sobre1 = icono(1)->geometry().center() - sf->geometry().topLeft();
        QDragEnterEvent entrar(sobre1 - QPoint(40, 0), acciones, &datos, Qt::LeftButton, mods);
        QApplication::sendEvent(sf, &entrar);
        QVERIFY(iconosVisibles().isEmpty());
        QDragMoveEvent mover(sobre1, acciones, &datos, Qt::LeftButton, mods);
        QApplication::sendEvent(sf, &mover);
        QCOMPARE(iconosVisibles(), QList<int>{1});
        // Then onto the icon, which takes the drop.
        QDragEnterEvent entrar1(QPoint(5, 5), acciones, &datos, Qt::LeftButton, mods);
        QApplication::sendEvent(icono(1), &entrar1);
        QVERIFY(entrar1.isAccepted());
        QDropEvent e(QPointF(5, 5), acciones, &datos, Qt::LeftButton, mods);
        QApplication::sendEvent(icono(1), &e);

        QCOMPARE(ppal->detalles() != nullptr, !pagina.isEmpty());
        if (!pagina.isEmpty()) {
            QCOMPARE(ppal->detalles()->Accion, QStringLiteral("Alta"));
            QCOMPARE(ppal->detalles()->TipoACrear, QStringLiteral("P"));
            QCOMPARE(ppal->detalles()->findChild<QLineEdit*>(QStringLiteral("txtURL"))->text(),
                     pagina);
        }
        // A new page collapses the window before its details window opens.
        QTRY_COMPARE_WITH_TIMEOUT(ppal->height() == altoContraido(), !pagina.isEmpty(), 10000);
        if (lanzado.isEmpty())
            QVERIFY(lanzados.isEmpty());
        else
            QCOMPARE(lanzados, (QList<QPair<QString, int>>{{lanzado, 2}}));
    }

    void otherWindowsComeUpOnACollapsedWindow_data() {
        QTest::addColumn<QString>("orden");
        QTest::addColumn<bool>("contrae");
        QTest::newRow("search button") << "Buscar" << true;
        QTest::newRow("new page") << "NvaPagina" << true;
        QTest::newRow("web page") << "TVLWeb" << true;
        QTest::newRow("about") << "AcercaDe" << true;
        QTest::newRow("unknown key") << "Nada" << false;
    }

    void otherWindowsComeUpOnACollapsedWindow() {
        QFETCH(QString, orden);
        QFETCH(bool, contrae);
        if (orden == u"Buscar")
            ppal->findChild<QToolBar*>(QStringLiteral("tlbHerramientas"))
                ->findChild<QAction*>(QStringLiteral("Buscar"))
                ->trigger();
        else
            ppal->Submenues(orden);
        QCOMPARE(ppal->barra()->estado().flgExtendido(), !contrae);
        QTRY_COMPARE_WITH_TIMEOUT(ppal->height() == altoContraido(), contrae, 10000);
        // Already collapsed, it stays so.
        ppal->Submenues(orden);
        QCOMPARE(ppal->height() == altoContraido(), contrae);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != ppal.get() && w->isVisible() && !w->inherits("QMenu"))
                w->close();
    }

    // The pictures of the README: the bar extended with a few entries, and
    // collapsed to its strip with the pointer on an icon, drawn at twice the
    // pixel density. Saved when TARVELO_SCREENSHOT_DIR is set.
    void screenshots() {
        TaskTree& t = ppal->tree();
        const NodeId raiz = t.root();
        t.addChild(raiz, "C2", "News", IMG_CARPETA);
        t.addChild(raiz, "C3", "Work", IMG_CARPETA);
        const struct {
            const char* clave;
            const char* nombre;
            const char* tag;
        } paginas[] = {{"P4", "Weather", "https://weather.example/||||never|0"},
                       {"P5", "Mail", "https://mail.example/||||never|2"}};
        for (const auto& p : paginas)
            t.setTag(t.addChild(raiz, p.clave, p.nombre, IMG_PAGINA), p.tag);
        ppal->ListarDetalles(QStringLiteral("CR"));
        auto captura = [this] {
            QPixmap pm(ppal->size() * 2);
            pm.setDevicePixelRatio(2);
            pm.fill(Qt::white);
            ppal->render(&pm);
            return pm;
        };
        const QPixmap extendida = captura();
        QCOMPARE(extendida.height(), 2 * ppal->height());

        apuntarGlobal(ppal->geometry().bottomRight() + QPoint(200, 0));
        QTRY_COMPARE_WITH_TIMEOUT(ppal->height(), altoContraido(), 10000);
        QVERIFY(sobreHasta(icono(6), [&] { return iconosVisibles() == QList<int>{6}; }));
        const QPixmap contraida = captura();
        QCOMPARE(contraida.height(), 2 * altoContraido());

        const QString destino = qEnvironmentVariable("TARVELO_SCREENSHOT_DIR");
        if (destino.isEmpty())
            return;
        QVERIFY(extendida.save(destino + QStringLiteral("/bar-extended.png")));
        QVERIFY(contraida.save(destino + QStringLiteral("/bar-collapsed.png")));
    }
};

QTEST_MAIN(BarraPpalTest)
#include "BarraPpalTest.moc"
