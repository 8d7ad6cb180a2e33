// The start-up programs on the test display, with real processes (the test
// client, started from a script and from a desktop entry): start-up, the
// window driven through the program's own menus, hide-all and exit.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <sys/stat.h>

#include <csignal>

#include <fstream>
#include <sstream>

#include "app/Comandos.h"
#include "app/Programa.h"
#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "platform/WindowSystem.h"
#include "programs/ExeIni.h"
#include "programs/ExeIniciales.h"
#include "programs/frmExeIniciales.h"
#include "support/ClicDerecho.h"
#include "support/DialogosDePrueba.h"
#include "support/RevelarTodo.h"
#include "support/TempDir.h"
#include "support/TestClient.h"
#include "tree/frmDetalles.h"
#include "window/Twips.h"

using namespace tarvelo;

namespace {

// Converts a std::string (paths built with std::filesystem, script paths) to a QString, read as
// UTF-8, so it can be compared with item texts and recorded dialog texts.
QString s(const std::string& text) {
    return QString::fromStdString(text);
}

// Spins the Qt event loop until cond holds or ms runs out (30 s by default) and returns false on
// timeout, so QVERIFY(esperar(...)) fails instead of hanging while real processes and window
// events arrive in their own time.
bool esperar(const std::function<bool()>& cond, int ms = 30000) {
    return QTest::qWaitFor(cond, ms);
}

// Reads a whole file into a string; a file that does not exist yet gives an empty string, so the
// log checks simply keep polling until the client has written its log.
std::string leer(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Single-quotes a word for the /bin/sh script, so a path with spaces stays one argument.
std::string comillas(const std::string& t) {
    return "'" + t + "'";
}

}  // namespace

// Each slot runs against a fresh temporary data directory; dialogs are not shown but recorded by
// dialogos, which also hands out queued answers (files to pick, message-box buttons) to the code
// under test.
class ExeInicialesWidgetTest : public QObject {
    Q_OBJECT

  private:
    // Replaced in init before every slot; it is the run's dataDir and holds ExeIni.mwl, the
    // scripts under bin/, the entries under apps/ and the clients' logs.
    std::unique_ptr<test::TempDir> home_;
    // Records every message box (cajas) and file dialog (dialogosArchivo) and answers from its
    // queues; with archivos empty a file dialog counts as cancelled, as the first mnuInsExe below
    // shows.
    test::DialogosDePrueba dialogos;

    // The log of the client started for program nombre; the tests look in it for "closed <window>"
    // and "delete <window>" lines written as close requests arrive.
    std::filesystem::path log(const std::string& nombre) const {
        return *home_ / (nombre + ".log");
    }

    // An executable script that becomes the test client with its windows
    // (class TvlPrueba), each close request logged and obeyed.
    std::string programa(const std::string& nombre, const std::vector<std::string>& ventanas) {
        // exec makes the started process become the client itself, so the pid kept in the table is
        // the one that owns the windows; without it windowsOfProcess would be asked about the
        // shell's pid.
        std::string script = "#!/bin/sh\nexec " + comillas(TARVELO_TEST_CLIENT) +
                             " --close-on-request --log " + comillas(log(nombre).string());
        // Each name v becomes one window of class TvlPrueba titled "Program v"; {"t1", "t2"} gives
        // a program with two windows.
        for (const auto& v : ventanas)
            script += " --window " + v + " TvlPrueba " + comillas("Program " + v);
        // The script must be executable: the table refuses a plain file with "not executable" (see
        // TablaExeTest).
        const auto ruta = home_->write("bin/" + nombre, script + "\n");
        ::chmod(ruta.c_str(), 0755);
        return ruta.string();
    }

    // A desktop entry whose Exec line starts the test client.
    std::string entrada(const std::string& nombre, const std::string& ventana,
                        const std::string& icono = "no-such-icon-here") {
        // The log path is double-quoted, as desktop-entry quoting asks, and the line ends in %U, a
        // field code the Exec splitter drops; the default icon name is not meant to resolve to any
        // icon.
        const std::string texto = "[Desktop Entry]\nType=Application\nName=Entry " + nombre +
                                  "\nIcon=" + icono + "\nExec=" + TARVELO_TEST_CLIENT +
                                  " --close-on-request --log \"" + log(nombre).string() +
                                  "\" --window " + ventana + " TvlPrueba \"Entry window\" %U\n";
        // The returned .desktop path is what a list row stores and what the window shows by its
        // Name.
        return home_->write("apps/" + nombre + ".desktop", texto).string();
    }

    // Writes the list with the same encoder the program reads with, so each test starts from a
    // known ExeIni.mwl; the encoder's result is dereferenced as a success.
    void escribirLista(const programs::ListaExe& lista) {
        home_->write("ExeIni.mwl", *programs::encodeExeIni(lista));
    }

    // windowState holds the state as a digit in text; empty means none chosen, which reads as 0.
    static programs::ProgramaExe fila(std::string key, std::string path, bool ticked,
                                      std::string estado = {}) {
        programs::ProgramaExe p;
        p.key = std::move(key);
        p.path = std::move(path);
        p.ticked = ticked;
        p.windowState = std::move(estado);
        return p;
    }

    // Points the run at the temp directory and fixes the language to English, so captions compare
    // with English strings; the options are set before cargarMenu, so the menus are built with
    // them in place.
    void preparar(Programa& p,
                  std::initializer_list<std::pair<const char*, const char*>> opciones) {
        p.run().dataDir = home_->path();
        p.run().idiomaActual = "English";
        p.run().strWebBase = "https://www.tarvelo.example/";
        for (const auto& [k, v] : opciones)
            p.run().dicOpciones.set(k, v);
        p.cargarMenu();
    }

    // No pid (a row that is not running) gives no windows, so a wait on the count keeps polling
    // instead of failing.
    static std::vector<platform::WindowInfo> ventanasDe(Programa& p, std::optional<long> pid) {
        return pid ? p.run().windowSystem->windowsOfProcess(static_cast<std::uint32_t>(*pid))
                   : std::vector<platform::WindowInfo>{};
    }

    // The key must exist in the table: the result of porClave is dereferenced as it stands.
    static const programs::ProgramaExe& filaDe(Programa& p, const char* clave) {
        return *p.exeIniciales().tabla().porClave(clave);
    }

    // Makes the row current, then sends a single click followed by a double click at the item's
    // centre, as a user's double click would arrive.
    static void dobleClic(QTreeWidget* lista, int fila) {
        QTreeWidgetItem* item = lista->topLevelItem(fila);
        lista->setCurrentItem(item);
        const QPoint centro = lista->visualItemRect(item).center();
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, centro);
    }

  private slots:
    // Runs before each slot: a new temp dir, so no list file or log from the previous slot
    // remains, and an empty recorder.
    void init() {
        home_ = std::make_unique<test::TempDir>();
        dialogos.limpiar();
    }

    // Rows E1, E2 and E4 are ticked and E3 is not; E2 is a desktop entry with state "1", and
    // optIniExe makes the ticked rows start.
    void startupStartsTheTickedProgramsInOrderAndPausesBeforeTheMainWindow() {
        const std::string a = programa("a", {"a1"});
        const std::string d = entrada("d", "d1");
        const std::string n = programa("n", {"n1"});
        const std::string c = programa("c", {"c1"});
        escribirLista({fila("E1", a, true), fila("E2", d, true, "1"), fila("E3", n, false),
                       fila("E4", c, true)});
        // abrirExeIniciales must come before cargarPpal: the list is loaded and the programs
        // started before the main window is made.
        Programa p(dialogos);
        preparar(p, {{"optIniExe", "1"}, {"optFinExe", "1"}});

        QElapsedTimer reloj;
        reloj.start();
        p.abrirExeIniciales();
        // Only abrirExeIniciales is timed, so the pause measured is the one spent before the main
        // window exists.
        const qint64 pausa = reloj.elapsed();
        // No main window yet: abrirExeIniciales does not create it.
        QVERIFY(!p.ppal());
        p.cargarPpal();
        QVERIFY(QTest::qWaitForWindowExposed(p.ppal(), 30000));

        // Three ticked programs: 3 × 2000 ms before the main window.
        QVERIFY2(pausa >= 6000, qPrintable(QString::number(pausa)));
        // processId is set only for rows that were started, so E3 must have none.
        const auto pa = filaDe(p, "E1").processId, pd = filaDe(p, "E2").processId,
                   pc = filaDe(p, "E4").processId;
        // All three ticked rows got a process.
        QVERIFY(pa && pd && pc);
        QVERIFY(!filaDe(p, "E3").processId);
        // Started in list order.
        QVERIFY(*pa < *pd && *pd < *pc);
        // Each started client shows exactly its one window.
        for (auto pid : {pa, pd, pc})
            QVERIFY(esperar([&] { return ventanasDe(p, pid).size() == 1; }));
        // The desktop entry's window opens minimised, as its row says.
        const auto wd = ventanasDe(p, pd).front().id;
        // Waited for, since the minimised state is applied after the window appears.
        QVERIFY(esperar([&] { return p.run().windowSystem->isMinimised(wd); }));
        // E1 has no state, so its window is not minimised.
        QVERIFY(!p.run().windowSystem->isMinimised(ventanasDe(p, pa).front().id));
        // Start-up showed no message box.
        QVERIFY(dialogos.cajas.empty());
        // The silent load and unload of start-up wrote nothing.
        QCOMPARE(programs::ExeIniStore(*home_ / "ExeIni.mwl").leerLista().lista.size(),
                 std::size_t(4));

        // With optFinExe set, closing the main window sends a close request to each started
        // program; a client that obeys logs "closed"; n was never started and has no log.
        p.ppal()->close();
        for (const char* nombre : {"a", "d", "c"})
            QVERIFY2(esperar([&] { return leer(log(nombre)).find("closed") != std::string::npos; }),
                     nombre);
    }

    // No options: nothing starts at start-up, yet loading the list creates the missing file
    // (empty, as TablaExeTest shows).
    void theWindowFromTheOptionsMenuStartsClosesAndEditsTheList() {
        const std::string dos = programa("dos", {"t1", "t2"});
        Programa p(dialogos);
        preparar(p, {});
        p.abrirExeIniciales();
        QVERIFY(std::filesystem::exists(*home_ / "ExeIni.mwl"));
        p.cargarPpal();
        QVERIFY(QTest::qWaitForWindowExposed(p.ppal(), 30000));

        // The options-menu entry opens the window; abierto returns the instance open now.
        p.menu()->mnu_Exe->trigger();
        // A QPointer, which becomes null when the window is deleted; later waits rely on that with
        // !w.
        QPointer<frmExeIniciales> w = frmExeIniciales::abierto();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w, 30000));
        QCOMPARE(w->windowTitle(), QStringLiteral("Additional programs"));
        QCOMPARE(w->menu(), p.menu()->mnuExeIniciales);
        auto* cmb = w->findChild<QComboBox*>(QStringLiteral("cmbTamaño"));
        // Three window-state choices; index 2 corresponds to state "2", as the key presses below
        // show.
        QCOMPARE(cmb->count(), 3);
        auto* tlb = w->findChild<QToolBar*>(QStringLiteral("tlbExeIniciales"));
        QCOMPARE(tlb->findChild<QAction*>(QStringLiteral("Nuevo"))->toolTip(),
                 QStringLiteral("Add a program"));

        // Cancel adds nothing; a chosen file becomes E1 and is selected.
        p.menu()->mnuInsExe->trigger();
        // archivos is empty, so the file dialog counts as cancelled and no row is added.
        QCOMPARE(w->lista()->topLevelItemCount(), 0);
        dialogos.archivos.push_back(s(dos));
        p.menu()->mnuInsExe->trigger();
        // The file dialog is told apart by its name, cdgExeIniciales.
        QCOMPARE(dialogos.dialogosArchivo.back(), QStringLiteral("cdgExeIniciales"));
        QCOMPARE(w->lista()->topLevelItemCount(), 1);
        QTreeWidgetItem* item = w->lista()->topLevelItem(0);
        QCOMPARE(item->text(0), s(dos));
        QVERIFY(item->isSelected());
        // A plain script still gets an icon.
        QVERIFY(!item->icon(0).isNull());
        // Its pop-up on a right click, and at once again (a double click to Qt).
        for (bool segundo : {false, true}) {
            // With segundo true the right click comes at once after the first, which Qt reads as a
            // double click; the pop-up must still appear, and is hidden before the next pass.
            test::clicDerecho(w->lista(), w->lista()->model()->index(0, 0), segundo);
            QVERIFY(esperar([&] { return w->menu()->isVisible(); }));
            w->menu()->hide();
        }

        // Double-click starts it, with both its windows.
        dobleClic(w->lista(), 0);
        // The pid is set as soon as the double click is handled; if not, the last recorded box
        // tells why.
        const auto pid1 = filaDe(p, "E1").processId;
        QVERIFY2(pid1, qPrintable(dialogos.ultima().text));
        // Both windows of the two-window client.
        QVERIFY(esperar([&] { return ventanasDe(p, pid1).size() == 2; }));
        // Again: both windows get a close request and the program is no longer tracked.
        dobleClic(w->lista(), 0);
        // A double click on a running row drops the pid at once, while the close requests reach
        // the client later, hence the wait on its log.
        QVERIFY(!filaDe(p, "E1").processId);
        QVERIFY(esperar([&] {
            const std::string l = leer(log("dos"));
            return l.find("delete t1") != std::string::npos &&
                   l.find("delete t2") != std::string::npos;
        }));
        // And again: a new instance.
        dobleClic(w->lista(), 0);
        const auto pid2 = filaDe(p, "E1").processId;
        // A new start gives a new pid.
        QVERIFY(pid2 && pid2 != pid1);
        QVERIFY(esperar([&] { return ventanasDe(p, pid2).size() == 2; }));
        // Started twice: message 20, nothing started.
        tlb->findChild<QAction*>(QStringLiteral("Abrir"))->trigger();
        // Abrir on a running row starts nothing and shows one information box.
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(dialogos.cajas[0].icon, QMessageBox::Information);
        QCOMPARE(dialogos.cajas[0].text, QStringLiteral("This program is already running."));
        // Still the same process.
        QCOMPARE(filaDe(p, "E1").processId, pid2);
        // Enter closes it, as the double-click does.
        w->lista()->setFocus();
        // Return does what the double click does: it closes the running instance and drops its
        // pid.
        QTest::keyClick(w->lista(), Qt::Key_Return);
        QVERIFY(!filaDe(p, "E1").processId);

        // Tick and window state reach the table, and the file when the window closes.
        item->setCheckState(0, Qt::Checked);
        // The tick reaches the table at once, before any save.
        QVERIFY(filaDe(p, "E1").ticked);
        cmb->setFocus();
        // Two Down presses from the first choice reach index 2, stored as state "2".
        QTest::keyClick(cmb, Qt::Key_Down);
        QTest::keyClick(cmb, Qt::Key_Down);
        QCOMPARE(filaDe(p, "E1").windowState, std::string("2"));
        // The window's place before Salir, to compare with what is kept on close.
        const QPoint donde = w->pos();
        // Salir closes the window, and the close writes the table to the file.
        tlb->findChild<QAction*>(QStringLiteral("Salir"))->trigger();
        QVERIFY(esperar([&] { return !w; }));
        // Its place is kept in entry 2 of PosVentanas.
        QCOMPARE(p.run().posVentanas[POS_EXE].left, twips::deX(donde.x()));
        QCOMPARE(p.run().posVentanas[POS_EXE].top, twips::deY(donde.y()));
        // Read back from disk: one row, ticked, state "2".
        const programs::ListaExe guardada =
            programs::ExeIniStore(*home_ / "ExeIni.mwl").leerLista().lista;
        QCOMPARE(guardada.size(), std::size_t(1));
        QVERIFY(guardada[0].ticked);
        QCOMPARE(guardada[0].windowState, std::string("2"));

        // Opened again: the table, as left; a program that cannot start says why.
        std::filesystem::remove(dos);
        // The ExeAd submenu opens the window again; it shows the table kept in memory.
        p.submenu(QStringLiteral("ExeAd"));
        w = frmExeIniciales::abierto();
        QVERIFY(w);
        QCOMPARE(w->lista()->topLevelItem(0)->checkState(0), Qt::Checked);
        cmb = w->findChild<QComboBox*>(QStringLiteral("cmbTamaño"));
        // Polled rather than read once; the combo must show state "2" again.
        QVERIFY(esperar([&] { return cmb->currentIndex() == 2; }));
        // Cleared, so the next box is cajas[0].
        dialogos.limpiar();
        // The script was removed above, so the start fails with one box titled as the window,
        // naming the reason.
        dobleClic(w->lista(), 0);
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(dialogos.cajas[0].title, QStringLiteral("Additional programs"));
        QVERIFY2(dialogos.cajas[0].text.contains(QStringLiteral("does not exist")),
                 qPrintable(dialogos.cajas[0].text));
        // A failed start leaves no pid.
        QVERIFY(!filaDe(p, "E1").processId);

        // Removing asks, No by default; Yes removes; the file follows at the next close.
        w->lista()->setCurrentItem(w->lista()->topLevelItem(0));
        // No answer is queued, so the question takes its default button, which must be No: the row
        // stays, and the question names the path.
        p.menu()->mnuBorrarExe->trigger();
        QCOMPARE(w->lista()->topLevelItemCount(), 1);
        QCOMPARE(dialogos.ultima().defaultButton, QMessageBox::No);
        QVERIFY(dialogos.ultima().text.contains(s(dos)));
        // With Yes queued, the same entry removes the row.
        dialogos.respuestas.push_back(QMessageBox::Yes);
        p.menu()->mnuBorrarExe->trigger();
        QCOMPARE(w->lista()->topLevelItemCount(), 0);
        // Insert adds, Delete removes, as the menu entries do.
        dialogos.archivos.push_back(s(dos));
        // Insert, with a file queued, adds a row keyed E2: the removed row's key E1 is not given
        // again.
        QTest::keyClick(w->lista(), Qt::Key_Insert);
        QCOMPARE(w->lista()->topLevelItemCount(), 1);
        QCOMPARE(w->lista()->topLevelItem(0)->data(0, Qt::UserRole).toString(),
                 QStringLiteral("E2"));
        // Delete asks as the menu entry does; Yes empties the list.
        dialogos.respuestas.push_back(QMessageBox::Yes);
        QTest::keyClick(w->lista(), Qt::Key_Delete);
        QCOMPARE(w->lista()->topLevelItemCount(), 0);
        QVERIFY(p.exeIniciales().ListaExe().empty());

        // A language switch closes the window like every other dialog.
        RecaptionarIdioma(p.run());
        // RecaptionarIdioma closes the window; that close writes the now empty list, leaving a
        // 0-byte file.
        QVERIFY(esperar([&] { return !w; }));
        QCOMPARE(std::filesystem::file_size(*home_ / "ExeIni.mwl"), std::uintmax_t(0));
        p.ppal()->close();
    }

    // E3 is a script that exits at once; E2's row is deleted while b runs, so only a and ido
    // remain tracked at exit.
    void exitClosesOnlyTheProgramsTarveloStartedAndStillTracks() {
        const std::string a = programa("a", {"a1", "a2"});
        const std::string b = programa("b", {"b1"});
        // ido ends by itself at once, so at exit it cannot be closed and is reported.
        const std::string ido = home_->write("bin/ido", "#!/bin/sh\nexit 0\n").string();
        ::chmod(ido.c_str(), 0755);
        escribirLista({fila("E1", a, true), fila("E2", b, true), fila("E3", ido, true)});
        Programa p(dialogos);
        preparar(p, {{"optIniExe", "1"}, {"optFinExe", "1"}});
        p.abrirExeIniciales();
        p.cargarPpal();
        QVERIFY(QTest::qWaitForWindowExposed(p.ppal(), 30000));
        const auto pa = filaDe(p, "E1").processId, pb = filaDe(p, "E2").processId;
        QVERIFY(esperar([&] { return ventanasDe(p, pa).size() == 2; }));
        QVERIFY(esperar([&] { return ventanasDe(p, pb).size() == 1; }));
        // b's window id, checked after exit to show b was left alone.
        const auto b1 = ventanasDe(p, pb).front().id;

        // A program started outside Tarvelo, and b's entry deleted while it runs.
        test::TestClient fuera(test::TestClient::Options{.closeOnRequest = true});
        // A client started by the test, not through the table, with a window of the same class.
        const auto o1 = fuera.open("o1", "TvlPrueba", "Outside");
        QVERIFY(o1);
        p.submenu(QStringLiteral("ExeAd"));
        QPointer<frmExeIniciales> w = frmExeIniciales::abierto();
        QVERIFY(w);
        // Row 1 is E2 (b); deleting it drops b's tracking.
        w->lista()->setCurrentItem(w->lista()->topLevelItem(1));
        dialogos.respuestas.push_back(QMessageBox::Yes);
        p.menu()->mnuBorrarExe->trigger();
        // E1 and E3 are left.
        QCOMPARE(p.exeIniciales().ListaExe().size(), std::size_t(2));

        // What the closing window shows while it is up.
        QStringList mostrados;
        // Every 20 ms, while the close runs the event loop, collects each distinct non-empty
        // lblError text of the closing window frmMsgCierre, which may be up only briefly.
        QTimer mirar;
        connect(&mirar, &QTimer::timeout, this, [&] {
            for (QWidget* v : QApplication::topLevelWidgets())
                if (v->objectName() == u"frmMsgCierre")
                    if (auto* l = v->findChild<QLabel*>(QStringLiteral("lblError"));
                        l && !l->text().isEmpty() && !mostrados.contains(l->text()))
                        mostrados << l->text();
        });
        mirar.start(20);
        // The box count before exit, to show exit adds none.
        const std::size_t cajas = dialogos.cajas.size();
        p.ppal()->close();
        mirar.stop();

        // Both of a's windows got a close request.
        QVERIFY(esperar([&] {
            const std::string l = leer(log("a"));
            return l.find("delete a1") != std::string::npos &&
                   l.find("delete a2") != std::string::npos;
        }));
        // The program that ended by itself is reported in the closing window, not in a box.
        QCOMPARE(dialogos.cajas.size(), cajas);
        // Exactly one distinct message, for ido, and it names its path.
        QCOMPARE(mostrados.size(), 1);
        QVERIFY2(
            mostrados[0].startsWith(QStringLiteral("An additional program could not be closed.")),
            qPrintable(mostrados[0]));
        QVERIFY(mostrados[0].contains(s(ido)));
        // b (no longer tracked) and the outside program keep their windows.
        QVERIFY(p.run().windowSystem->isVisible(b1));
        // The outside client's window stays.
        QVERIFY(p.run().windowSystem->isVisible(o1));
        // b got no close request either.
        QVERIFY(leer(log("b")).find("delete") == std::string::npos);
        // The outside client writes nothing within 200 ms: it received no close request.
        QVERIFY(!fuera.readLine(std::chrono::milliseconds(200)));
        ::kill(static_cast<pid_t>(*pb), SIGTERM);
    }

    // E1 is unticked and only optFinExe is set, so nothing starts at start-up; AbrirExe starts it
    // by key.
    void hideAllTakesTheProgramsWindowsAlongOnlyWithOptExeJyC() {
        const std::string h = programa("h", {"h1"});
        escribirLista({fila("E1", h, false)});
        Programa p(dialogos);
        preparar(p, {{"optFinExe", "1"}});
        p.abrirExeIniciales();
        p.cargarPpal();
        QVERIFY(QTest::qWaitForWindowExposed(p.ppal(), 30000));
        p.exeIniciales().AbrirExe(QStringLiteral("E1"), p.ppal());
        const auto pid = filaDe(p, "E1").processId;
        QVERIFY(esperar([&] { return ventanasDe(p, pid).size() == 1; }));
        const auto h1 = ventanasDe(p, pid).front().id;
        // The real window system, to check h1 by id.
        platform::WindowSystem& ws = *p.run().windowSystem;

        // Both settings in one session; each pass shows everything again before the next.
        for (const char* jyc : {"1", "0"}) {
            p.run().dicOpciones.set("optExeJyC", jyc);
            // Mini-toolbar command 2, the hide-all this test is about; it hides the main window.
            p.ppal()->comandoMiniTB(2);
            QVERIFY(esperar([&] { return !p.ppal()->isVisible(); }));
            // With "1" h1 is hidden too (polled); with "0" it is checked once, right after the
            // main window hid, and must still be visible.
            if (std::string_view(jyc) == "1")
                QVERIFY2(esperar([&] { return !ws.isVisible(h1); }), jyc);
            else
                QVERIFY2(ws.isVisible(h1), jyc);
            // Everything shown again by key; h1 must be visible after either pass.
            QVERIFY(test::revelarTodoConTecla(*p.ppal(), 30000));
            QVERIFY2(esperar([&] { return ws.isVisible(h1); }), jyc);
        }
        p.ppal()->close();
        // optFinExe closes h at exit.
        QVERIFY(esperar([&] { return leer(log("h")).find("closed h1") != std::string::npos; }));
    }

    void aDamagedListIsToldAndKeptBeforeItIsReplaced() {
        // A valid encoding of one row, kept to compare with the file later.
        const std::string bytes = *programs::encodeExeIni({fila("E1", "/bin/true", false)});
        // Three extra bytes after a valid list make the file damaged.
        home_->write("ExeIni.mwl", bytes + std::string("\x02\x00E", 3));
        Programa p(dialogos);
        preparar(p, {});
        p.abrirExeIniciales();
        // One box, naming the copy ExeIni.mwl.bak.
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        const QString copia = s((*home_ / "ExeIni.mwl.bak").string());
        QVERIFY2(dialogos.cajas[0].text.contains(copia), qPrintable(dialogos.cajas[0].text));
        // The valid row is still read from the damaged file.
        QCOMPARE(p.exeIniciales().ListaExe().size(), std::size_t(1));
        p.cargarPpal();
        // Opening and closing the window makes the table be written over the damaged file.
        p.submenu(QStringLiteral("ExeAd"));
        QPointer<frmExeIniciales> w = frmExeIniciales::abierto();
        QVERIFY(w);
        w->close();
        QVERIFY(esperar([&] { return !w; }));
        // The file now holds just the valid row; the copy keeps the damaged bytes, 3 longer.
        QCOMPARE(home_->read("ExeIni.mwl"), bytes);
        QCOMPARE(home_->read("ExeIni.mwl.bak").size(), bytes.size() + 3);
        p.ppal()->close();
    }

    // optIniExe is unset, so nothing is started: E3 only needs to be listed. E2 uses a real icon
    // file and state "2".
    void screenshot() {
        const std::string a = programa("editor", {"e1"});
        const std::string d =
            entrada("notes", "n1", TARVELO_SOURCE_DIR "/resources/pictures/editar.svg");
        escribirLista(
            {fila("E1", a, true), fila("E2", d, true, "2"), fila("E3", "/usr/bin/xterm", false)});
        Programa p(dialogos);
        preparar(p, {});
        p.abrirExeIniciales();
        p.cargarPpal();
        p.submenu(QStringLiteral("ExeAd"));
        QPointer<frmExeIniciales> w = frmExeIniciales::abierto();
        QVERIFY(QTest::qWaitForWindowExposed(w, 30000));
        w->lista()->setCurrentItem(w->lista()->topLevelItem(1));
        // The entry's own icon; the others have none and show NoIcon.
        const QIcon propio = w->lista()->topLevelItem(1)->icon(0);
        const QIcon ninguno = w->lista()->topLevelItem(0)->icon(0);
        QVERIFY(!propio.isNull() && !ninguno.isNull());
        // Both icons exist, so they are told apart by their 16-pixel images.
        QVERIFY(propio.pixmap(16).toImage() != ninguno.pixmap(16).toImage());
        // A desktop entry's row shows the entry's Name, not its path.
        QCOMPARE(w->lista()->topLevelItem(1)->text(0), QStringLiteral("Entry notes"));
        const QPixmap foto = w->grab();
        QVERIFY(!foto.isNull());
        // The picture is saved only when TARVELO_SCREENSHOT_DIR is set; otherwise it is only
        // grabbed and checked.
        const QString destino = qEnvironmentVariable("TARVELO_SCREENSHOT_DIR");
        if (!destino.isEmpty())
            QVERIFY(foto.save(destino + QStringLiteral("/programs-window.png")));
        p.ppal()->close();
    }
};

// QTEST_MAIN supplies main with a QApplication; the .moc include is needed because the Q_OBJECT
// class lives in this .cpp.
QTEST_MAIN(ExeInicialesWidgetTest)
#include "ExeInicialesWidgetTest.moc"
