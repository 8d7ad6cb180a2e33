// The shell's windows on the test display: captions, the menu window, the
// language switch, dialog chrome and the commands of the shell.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWindow>

#include <map>

#include "app/Comandos.h"
#include "app/Programa.h"
#include "app/frmAyuda.h"
#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/AperturaPaginas.h"
#include "lang/Languages.h"
#include "lang/TraduccionQt.h"
#include "lang/TraducirForm.h"
#include "support/AperturaRegistrada.h"
#include "support/DialogosDePrueba.h"
#include "support/TempDir.h"
#include "tree/frmDetalles.h"
#include "window/DialogChrome.h"
#include "window/DialogosQt.h"
#include "window/Twips.h"

using namespace tarvelo;

namespace {

// Builds QStrings from UTF-8 so literals such as "Español" keep their accents.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A caption file as a table; a missing id gives itself back, as the files do.
BuscarCaption tabla(std::map<QString, QStringList> entries) {
    // Copies the map into the returned lookup, so the table outlives the argument. An unknown id
    // comes back as a one-entry list holding the id.
    return [entries](const QString& id) {
        auto it = entries.find(id);
        return it == entries.end() ? QStringList{id} : it->second;
    };
}

// Every item of a menu by name, "-" for a separator, in order.
QStringList items(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? s("-") : a->menu() ? a->menu()->objectName() : a->objectName());
    return out;
}

// Processes events until the condition holds or the time, 30 s by default, runs out.
bool esperar(const std::function<bool()>& cond, int ms = 30000) {
    return QTest::qWaitFor(cond, ms);
}

// Drives the real pointer on the test display. It fails the check if xdotool does not finish
// within 10 s or exits non-zero, and shows the arguments as the message.
void xdotool(const QStringList& args) {
    QProcess p;
    p.start(s("xdotool"), args);
    QVERIFY2(p.waitForFinished(10000) && p.exitCode() == 0, qPrintable(args.join(u' ')));
}

// The texts of the buttons of the folder dialog the program opens, read
// while it is open; the dialog is then cancelled.
QStringList botonesCarpeta(QWidget* owner) {
    // elegirCarpeta blocks in the dialog's own event loop. The timer, firing every 50 ms inside
    // that loop, reads the buttons once a visible QFileDialog is the active modal widget. It then
    // stops and rejects the dialog so the call returns. With no button box found, the list stays
    // empty.
    QStringList texts;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        poll.stop();
        if (auto* box = d->findChild<QDialogButtonBox*>())
            for (auto which : {QDialogButtonBox::Open, QDialogButtonBox::Cancel})
                if (QPushButton* b = box->button(which))
                    texts << b->text();
        d->reject();
    });
    poll.start(50);
    DialogosQt().elegirCarpeta(owner, s("Folder"));
    return texts;
}

}  // namespace

// The temporary home directory is a member, made once for the object, so files written by one slot
// remain for the later slots.
class AppWidgetTest : public QObject {
    Q_OBJECT

  private:
    test::TempDir home_;
    Ejecucion run;
    test::DialogosDePrueba dialogos;

  private slots:
    // Runs before each slot; it resets the run settings and forgets message boxes and queued
    // answers from earlier slots.
    void init() {
        run.dataDir = home_.path();
        run.idiomaActual = "English";
        run.flgCambioIdioma = false;
        run.strWebBase = "https://www.tarvelo.example/";
        dialogos.limpiar();
    }

    void captionsByPrefixAndIdKeptForTheNextPass() {
        QWidget w;
        w.setWindowTitle(s("1009"));
        auto* lbl = new QLabel(s("1001"), &w);
        lbl->setObjectName(s("lblA"));
        auto* cmd = new QPushButton(s("1001"), &w);
        cmd->setObjectName(s("cmdB"));
        auto* opt = new QRadioButton(s("1001"), &w);
        opt->setObjectName(s("optC"));
        auto* chk = new QCheckBox(s("1001"), &w);
        chk->setObjectName(s("chkD"));
        auto* plain = new QLabel(s("Plain words"), &w);
        plain->setObjectName(s("lblPlain"));
        auto* lsv = new QTreeView(&w);
        lsv->setObjectName(s("lsvE"));
        auto* model = new QStandardItemModel(0, 3, lsv);
        lsv->setModel(model);
        lsv->setToolTip(s("1002"));
        auto* cmb = new QComboBox(&w);
        cmb->setObjectName(s("cmbF"));
        cmb->setToolTip(s("1003"));
        auto* menu = new QMenu(&w);
        menu->setObjectName(s("mnuG"));
        auto* item = menu->addAction(s("1004"));
        item->setObjectName(s("mnu_H"));
        auto* sep = menu->addSeparator();
        sep->setObjectName(s("mnuSep"));
        auto* word = menu->addAction(s("Español"));
        word->setObjectName(s("mnu_Idioma"));
        auto* cdg = new QObject(&w);
        cdg->setObjectName(s("cdgN"));
        cdg->setProperty("filter", s("1005"));
        auto* tbs = new QTabBar(&w);
        tbs->setObjectName(s("tbsI"));
        tbs->addTab(s("1006"));
        tbs->addTab(s("1001"));
        auto* tlb = new QToolBar(&w);
        tlb->setObjectName(s("tlbJ"));
        tlb->addAction(s("x"))->setToolTip(s("1007"));
        auto* txt = new QLineEdit(s("1008"), &w);
        txt->setObjectName(s("txtK"));
        auto* img = new QLabel(&w);
        img->setObjectName(s("imgL"));
        img->setToolTip(s("1010"));
        auto* fra = new QLabel(s("1001"), &w);
        fra->setObjectName(s("fraM"));

        // Entry lists by control kind: caption then tip. For the list: three header names,
        // matching the model's three columns, then the tip. For the combo: items then tip. For the
        // dialog filter: name and pattern pairs.
        TraducirForm(&w, tabla({{s("1001"), {s("Caption"), s("Tip")}},
                                {s("1002"), {s("One"), s("Two"), s("Three"), s("ListTip")}},
                                {s("1003"), {s("a"), s("b"), s("ComboTip")}},
                                {s("1004"), {s("Menu")}},
                                {s("1005"), {s("Pages"), s("*.htm;*.html"), s("All"), s("*.*")}},
                                {s("1006"), {s("Tab")}},
                                {s("1007"), {s("ToolTip")}},
                                {s("1008"), {s("Text"), s("TextTip")}},
                                {s("1009"), {s("Title")}},
                                {s("1010"), {s("ImgTip")}}}));

        QCOMPARE(w.windowTitle(), s("Title"));
        for (QWidget* c :
             {static_cast<QWidget*>(lbl), static_cast<QWidget*>(cmd), static_cast<QWidget*>(opt)}) {
            QCOMPARE(c->property("text").toString(), s("Caption"));
            QCOMPARE(c->toolTip(), s("Tip"));
            // The tag keeps the original id, which lets a later pass translate the control again.
            QCOMPARE(c->property(kPropiedadTag).toString(), s("1001"));
        }
        QCOMPARE(chk->text(), s("1001"));  // check boxes carry no caption
        QCOMPARE(fra->text(), s("1001"));  // nor do frames
        QCOMPARE(plain->text(), s("Plain words"));
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), s("One"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), s("Three"));
        QCOMPARE(lsv->toolTip(), s("ListTip"));
        QCOMPARE(cmb->count(), 2);
        QCOMPARE(cmb->itemText(1), s("b"));
        QCOMPARE(cmb->toolTip(), s("ComboTip"));
        QCOMPARE(item->text(), s("Menu"));
        QCOMPARE(sep->text(), QString());
        QCOMPARE(word->text(), s("Español"));
        // The pairs are joined with '|'; filtrosQt turns each pair into Qt's "Name (patterns)"
        // form, with ';' becoming a space.
        QCOMPARE(cdg->property("filter").toString(), s("Pages|*.htm;*.html|All|*.*"));
        QCOMPARE(filtrosQt(cdg->property("filter").toString()),
                 (QStringList{s("Pages (*.htm *.html)"), s("All (*.*)")}));
        QCOMPARE(tbs->tabText(0), s("Tab"));
        // The second tab's tooltip comes from the second entry of its id, 1001.
        QCOMPARE(tbs->tabToolTip(1), s("Tip"));
        QCOMPARE(tlb->actions().first()->toolTip(), s("ToolTip"));
        QCOMPARE(txt->text(), s("Text"));
        QCOMPARE(txt->toolTip(), s("TextTip"));
        QCOMPARE(img->toolTip(), s("ImgTip"));

        // A second pass, as after a language switch, finds every id again;
        // the window's own caption is no id any more and stays.
        TraducirForm(&w, [](const QString& id) { return QStringList{s("B") + id}; });
        // The window title carries no tag, so the second pass cannot find an id for it.
        QCOMPARE(w.windowTitle(), s("Title"));
        QCOMPARE(lbl->text(), s("B1001"));
        QCOMPARE(cmd->text(), s("B1001"));
        QCOMPARE(item->text(), s("B1004"));
        QCOMPARE(tbs->tabText(0), s("B1006"));
        QCOMPARE(tlb->actions().first()->toolTip(), s("B1007"));
        QCOMPARE(txt->text(), s("B1008"));
        QCOMPARE(img->toolTip(), s("B1010"));
        QCOMPARE(lsv->toolTip(), s("B1002"));
        // With a single entry there is nothing to pair, and the filter becomes that entry alone.
        QCOMPARE(cdg->property("filter").toString(), s("B1005"));
    }

    void menusInOrderWithSeparatorsAndPictures() {
        frmMenuPpal m(run, dialogos);
        const std::pair<QMenu*, QStringList> esperados[] = {
            {m.mnuDir,
             {s("mnu_NvaP"), s("mnu_NvaC"), s("-"), s("mnu_Edicion"), s("-"), s("mnu_Eliminar")}},
            {m.mnu_Importar, {s("mnu_IE"), s("mnu_BM"), s("mnu_ExportarBM")}},
            {m.mnu_Opciones, {s("mnu_Exe"), s("mnu_Prefer"), s("-"), s("mnu_Lengua")}},
            {m.mnu_Ayud,
             {s("mnu_Ayuda"), s("mnu_AcercaDe"), s("mnu_Web"), s("mnu_Actualizaciones"),
              s("mnu_NvosProductos")}},
            {m.mnu_Web, {s("mnu_KRBWeb"), s("mnu_TVLWeb"), s("mnu_TVLWebFAQ")}},
            {m.mnuTrvTareas,
             {s("mnuLanzarUrl"), s("-"), s("mnuEdición"), s("-"), s("mnuNvaP"), s("mnuNvaC"),
              s("-"), s("mnuBorrar")}},
            {m.mnuLsvTareas,
             {s("mnuEdición2"), s("-"), s("mnuNvaP2"), s("mnuNvaC2"), s("-"), s("mnuBorrar2")}},
            {m.mnuLsvResultados,
             {s("mnuAlFrente"), s("-"), s("mnuCerrarP"), s("-"), s("mnuSelTodo")}},
            {m.mnuExeIniciales,
             {s("mnuAbrirCerrar"), s("-"), s("mnuInsExe"), s("-"), s("mnuBorrarExe")}},
            {m.mnuLsvBuscar,
             {s("mnuLanzarEdit"), s("-"), s("mnuEdición3"), s("-"), s("mnuBorrar3"), s("-"),
              s("mnuSelTodo2")}},
        };
        for (const auto& [menu, esperado] : esperados)
            QCOMPARE(items(menu), esperado);
        // Separators carry names too; here the one after the first item.
        QVERIFY(m.mnuTrvTareas->actions().at(1)->objectName() == s("mnuSep4"));

        // Captions of the language, pictures by position on the first four menus.
        QCOMPARE(m.mnu_NvaP->text(), s("New page"));
        QCOMPARE(m.mnu_Lengua->title(), s("Language"));
        QCOMPARE(m.mnuDir->title(), s("mnuDir"));
        const QList<QAction*> dir = m.mnuDir->actions();
        // Indices 2 and 4 are separators, so every other item of mnuDir is checked for a picture.
        for (int i : {0, 1, 3, 5})
            QVERIFY2(!dir[i]->icon().isNull(), qPrintable(dir[i]->objectName()));
        // Index 3 of the options menu is the language submenu, after the separator at 2.
        QVERIFY(!m.mnu_Opciones->actions().at(3)->icon().isNull());
        // The third help item, mnu_Web, is expected to have no picture.
        QVERIFY(m.mnu_Ayud->actions().at(2)->icon().isNull());

        // Items that run a command of the dispatcher say which.
        QSignalSpy spy(&m, &frmMenuPpal::submenu);
        m.mnu_TVLWebFAQ->trigger();
        m.mnu_Eliminar->trigger();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), s("TVLWebFAQ"));
        QCOMPARE(spy.at(1).at(0).toString(), s("Eliminar"));
    }

    void languageMenuTicksAndSwitches() {
        frmMenuPpal m(run, dialogos);
        // Set after the menu is built but before the languages are loaded and ticked.
        run.idiomaActual = "Español";
        m.cargarIdiomas({"deutsch", "English", "Español"});
        m.TildarMenuInicial();
        auto estado = [&m] {
            QStringList out;
            for (QAction* a : m.mnu_Idioma)
                out << a->text() + (a->isChecked() ? s("*") : QString());
            return out;
        };
        // The current language shows as "Español (Argentina)" and is the only item ticked.
        QCOMPARE(estado(), (QStringList{s("deutsch"), s("English"), s("Español (Argentina)*")}));
        QSignalSpy spy(&m, &frmMenuPpal::submenu);

        // deutsch has no files: message 103, nothing changes (a click included).
        dialogos.respuestas.push_back(QMessageBox::Ok);
        m.mnu_Idioma[0]->trigger();
        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(dialogos.cajas[0].icon, QMessageBox::Critical);
        QCOMPARE(dialogos.cajas[0].title, s("Idioma"));
        QCOMPARE(run.idiomaActual, std::string("Español"));
        QCOMPARE(estado(), (QStringList{s("deutsch"), s("English"), s("Español (Argentina)*")}));
        // A failed switch emits no submenu signal.
        QCOMPARE(spy.count(), 0);

        m.mnu_Idioma[1]->trigger();
        QCOMPARE(run.idiomaActual, std::string("English"));
        QCOMPARE(estado(), (QStringList{s("deutsch"), s("English*"), s("Español (Argentina)")}));
        // A successful switch emits "Idioma" once.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), s("Idioma"));

        // "Español (Argentina)" stands for Español.
        m.mnu_Idioma[2]->trigger();
        QCOMPARE(run.idiomaActual, std::string("Español"));
    }

    void dialogChromeMovesByLeftDragAndKeepsItsPlace() {
        // PosVentana holds top first, so the dialog is placed 1500 twips down and 3000 across.
        run.posVentanas[POS_BUSCAR] = {1500, 3000};
        QDialog d;
        d.setObjectName(s("frmPrueba"));
        d.setWindowTitle(s("Chrome"));
        d.resize(300, 200);
        DialogChrome* chrome =
            DialogChrome::crear(&d, {POS_BUSCAR, true, true, {30, 30}, &run.posVentanas});
        chrome->cargar();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d, 30000));
        QVERIFY(d.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(chrome->lblTitulo()->text(), s("Chrome"));
        // At 96 dpi, 15 twips make a pixel, so this is (200, 100).
        const QPoint inicio = twips::aPixeles(3000, 1500);
        QVERIFY(esperar([&] { return d.pos() == inicio; }));

        // Presses on the title, as the window receives them.
        struct Pulsaciones : QObject {
            int presses = 0, releases = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::MouseButtonPress)
                    ++presses;
                if (e->type() == QEvent::MouseButtonRelease)
                    ++releases;
                return false;
            }
        } pulsaciones;
        chrome->imgTitulo()->installEventFilter(&pulsaciones);
        chrome->lblTitulo()->installEventFilter(&pulsaciones);

        // A global point 150 px into the title picture and 5 px down.
        const QPoint titulo = chrome->imgTitulo()->mapToGlobal(QPoint(150, 5));
        auto arrastrar = [&](const char* button) {
            const int antes = pulsaciones.presses;
            xdotool({s("mousemove"), QString::number(titulo.x()), QString::number(titulo.y())});
            // In xdotool, button 1 is the left button and 3 the right.
            xdotool({s("mousedown"), s(button)});
            // The window must have taken the press before the pointer moves on.
            QVERIFY(esperar([&] { return pulsaciones.presses > antes; }));
            // Four steps of (20, 15) add up to (80, 60).
            for (int step = 1; step <= 4; ++step)
                xdotool({s("mousemove"), QString::number(titulo.x() + 20 * step),
                         QString::number(titulo.y() + 15 * step)});
            xdotool({s("mouseup"), s(button)});
        };
        // A right-button drag, then a left-button one: the window ends moved
        // by the left drag alone.
        arrastrar("3");
        arrastrar("1");
        // Only the left drag moved the window, by the (80, 60) of its four steps.
        QVERIFY(esperar([&] { return d.pos() == inicio + QPoint(80, 60); }));

        // Inactive look while another window is active, active look again after.
        QWidget otra;
        otra.resize(100, 100);
        otra.show();
        otra.activateWindow();
        QVERIFY(esperar([&] { return otra.isActiveWindow(); }));
        // The inactive-title picture shows only while another window is active.
        QVERIFY(esperar([&] { return chrome->imgTituloSF()->isVisible(); }));
        d.activateWindow();
        QVERIFY(esperar([&] { return d.isActiveWindow(); }));
        QVERIFY(esperar([&] { return !chrome->imgTituloSF()->isVisible(); }));

        const QPoint fin = d.pos();
        d.close();
        // Closing stores the pixel position back as rounded twips.
        QCOMPARE(run.posVentanas[POS_BUSCAR].left, twips::deX(fin.x()));
        QCOMPARE(run.posVentanas[POS_BUSCAR].top, twips::deY(fin.y()));

        // A saved place beyond the screen is brought in: the whole window shows.
        run.posVentanas[POS_BUSCAR] = {40000, 60000};
        QDialog lejos;
        lejos.setObjectName(s("frmLejos"));
        lejos.resize(300, 200);
        DialogChrome::crear(&lejos, {POS_BUSCAR, true, true, {30, 30}, &run.posVentanas})->cargar();
        lejos.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lejos, 30000));
        const QRect pantalla = lejos.screen()->geometry();
        // The whole frame, not just its corner, must lie on the screen.
        QVERIFY(esperar([&] { return pantalla.contains(lejos.geometry()); }));
    }

    void languageSwitchRecaptionsAndClosesTheOtherWindows() {
        Programa p(dialogos);
        // This reference hides the fixture's run; the calls below use the program's own settings.
        Ejecucion& run = p.run();
        run.idiomaActual = "Español";
        run.dataDir = home_.path();
        p.cargarMenu();
        p.cargarPpal();
        frmPpal* ppal = p.ppal();
        QVERIFY(ppal);
        TaskTree& tree = ppal->tree();
        QCOMPARE(QString::fromStdString(tree.node(tree.root()).text), s("Mis páginas"));
        auto* tlb = ppal->findChild<QToolBar*>(s("tlbHerramientas"));
        QAction* salir = tlb->findChild<QAction*>(s("Salir"));
        QCOMPARE(salir->toolTip(), s("Salir"));

        tree.addChild(tree.root(), "C2", "Sub", IMG_CARPETA);
        ppal->CliquearNodo(s("C2"));
        QCOMPARE(ppal->claveNodoSeleccionado(), s("C2"));
        MostrarAcercaDe(ppal, run);
        // The about box is taken as the active modal widget, or else found among top-level widgets
        // by its object name.
        QPointer<QWidget> about = QApplication::activeModalWidget();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == s("frmAbout"))
                about = w;
        QVERIFY(about && about->isVisible());

        // Maximised, the window's button says "restore".
        auto* maxRest = ppal->findChild<QWidget*>(s("imgControls(2)"));
        // Control 2 is the maximise/restore button; after one click the window is maximised.
        ppal->barra()->clicControl(2);
        QCOMPARE(maxRest->toolTip(), s("Restaurar"));

        // Returns the index of the first language item whose text starts with the name, or the
        // item count when none does.
        auto idioma = [&](const char* nombre) {
            const auto& items = p.menu()->mnu_Idioma;
            return int(std::find_if(items.begin(), items.end(),
                                    [&](QAction* a) { return a->text().startsWith(s(nombre)); }) -
                       items.begin());
        };
        p.menu()->cambiarIdioma(idioma("English"));

        QCOMPARE(run.idiomaActual, std::string("English"));
        // The root's name was the language's own: it follows the language.
        QCOMPARE(QString::fromStdString(tree.node(tree.root()).text), s("My pages"));
        // A node the user named keeps its text.
        QCOMPARE(QString::fromStdString(tree.node(tree.find("C2")).text), s("Sub"));
        // The selection and the description box survive the recaptioning.
        QCOMPARE(ppal->claveNodoSeleccionado(), s("C2"));
        QCOMPARE(ppal->findChild<QLineEdit*>(s("txtDescrip"))->text(), s("Sub"));
        QCOMPARE(maxRest->toolTip(), s("Restore"));
        // Clicking again restores the window, and the tooltip offers maximising in the new
        // language.
        ppal->barra()->clicControl(2);
        QCOMPARE(maxRest->toolTip(), s("Maximise"));
        QCOMPARE(salir->toolTip(), s("Exit"));
        QCOMPARE(p.menu()->mnu_NvaP->text(), s("New page"));
        QCOMPARE(ppal->windowTitle(), s("Tarvelo"));
        // The switch closes the about window.
        QVERIFY(esperar([&] { return !about || !about->isVisible(); }));

        // A name the user gave the root stays through a switch.
        tree.setText(tree.root(), "Mis favoritos");
        // A root name that is not the language default is left alone.
        p.menu()->cambiarIdioma(idioma("Español"));
        QCOMPARE(run.idiomaActual, std::string("Español"));
        QCOMPARE(QString::fromStdString(tree.node(tree.root()).text), s("Mis favoritos"));
    }

    void firstStartSpeaksTheDesktopsLanguageAndSoDoQtsDialogs() {
        const struct {
            const char* lang;
            std::string idioma;
            const char* salir;
            QStringList carpeta;  // the folder dialog's buttons
        } casos[] = {
            {"en_US.UTF-8", "English", "Exit", {s("&Choose"), s("Cancel")}},
            {"es_ES.UTF-8", "Español", "Salir", {s("&Seleccionar"), s("Cancelar")}},
        };
        // Saves the locale variables for restoring later. LC_ALL and LC_MESSAGES are unset so LANG
        // alone decides the desktop language.
        const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG")};
        qunsetenv("LC_ALL");
        qunsetenv("LC_MESSAGES");
        for (const auto& c : casos) {
            // A fresh directory per case, so leerIni finds no Tvl.ini and must choose from the
            // locale.
            test::TempDir home;  // no Tvl.ini yet
            qputenv("LANG", c.lang);
            Programa p(dialogos);
            p.run().dataDir = home.path();
            p.leerIni();
            QCOMPARE(p.run().idiomaActual, c.idioma);
            // The new file opens with the language line, ended by CR LF.
            QVERIFY(home.read("Tvl.ini").starts_with("[Idm]=" + c.idioma + "\r\n"));
            p.cargarMenu();
            p.cargarPpal();
            QVERIFY(QTest::qWaitForWindowExposed(p.ppal(), 30000));
            auto* tlb = p.ppal()->findChild<QToolBar*>(s("tlbHerramientas"));
            QCOMPARE(tlb->findChild<QAction*>(s("Salir"))->toolTip(), s(c.salir));
            QCOMPARE(p.menu()->mnu_NvaP->text() == s("New page"), c.idioma == "English");
            // Qt's own folder dialog speaks the same language as the program.
            QCOMPARE(botonesCarpeta(p.ppal()), c.carpeta);

            // Qt's texts follow a language switch.
            const auto& otro = casos[c.idioma == "English" ? 1 : 0];
            const auto& items = p.menu()->mnu_Idioma;
            // Maps each item caption back to a language name, so "Español (Argentina)" matches
            // Español.
            const auto it = std::find_if(items.begin(), items.end(), [&](QAction* a) {
                return lang::languageOfMenuCaption(a->text().toStdString()) == otro.idioma;
            });
            QVERIFY(it != items.end());
            p.menu()->cambiarIdioma(static_cast<int>(it - items.begin()));
            QCOMPARE(p.run().idiomaActual, otro.idioma);
            // The language change reaches the windows as events, all handled
            // before a user can open a dialog.
            QCoreApplication::sendPostedEvents();
            QCOMPARE(botonesCarpeta(p.ppal()), otro.carpeta);
            p.ppal()->close();
        }
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        // A null value means the variable was unset before, so it is unset again rather than set
        // empty.
        for (int i = 0; i < 3; ++i) {
            if (saved[i].isNull())
                qunsetenv(names[i]);
            else
                qputenv(names[i], saved[i]);
        }
        // Puts Qt's own texts back to English for the later slots.
        lang::traducirQt("English");
    }

    void unloadOfTheMainWindowSavesAndClosesEverything() {
        Programa p(dialogos);
        p.run().idiomaActual = "English";
        p.run().dataDir = home_.path();
        p.cargarMenu();
        p.cargarPpal();
        QPointer<frmPpal> ppal = p.ppal();
        QPointer<frmMenuPpal> menu = p.menu();
        QVERIFY(QTest::qWaitForWindowExposed(ppal, 30000));
        ppal->tree().addChild(ppal->tree().root(), "C2", "Kept", IMG_CARPETA);
        MostrarAcercaDe(ppal, run);
        // A page file under Tra that closing is expected to delete.
        home_.write("Tra/Krb_Test.html", "<html></html>");
        // The layout file cannot be written: a folder is in its place.
        std::filesystem::remove(home_ / "Tvl.ini");
        // The file is replaced by a directory so writing it fails.
        std::filesystem::create_directories(home_ / "Tvl.ini");
        // The answer for the error box that the failed write raises.
        dialogos.respuestas.push_back(QMessageBox::Ok);

        ppal->close();

        QCOMPARE(dialogos.cajas.size(), std::size_t(1));
        QCOMPARE(dialogos.cajas[0].icon, QMessageBox::Critical);
        QVERIFY(dialogos.cajas[0].text.startsWith(s("Tvl.ini")));
        // The tree was saved all the same; the other windows and the test page are gone.
        QVERIFY(home_.read("Tareas.mwl").find("Kept") != std::string::npos);
        // QPointer becomes null when the menu window is deleted.
        QVERIFY(!menu);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        QVERIFY(!std::filesystem::exists(home_ / "Tra" / "Krb_Test.html"));

        // With a writable file, the main window's place is what Tvl.ini keeps.
        std::filesystem::remove(home_ / "Tvl.ini");
        dialogos.limpiar();
        Programa q(dialogos);
        q.run().idiomaActual = "English";
        q.run().dataDir = home_.path();
        q.cargarMenu();
        q.cargarPpal();
        QVERIFY(QTest::qWaitForWindowExposed(q.ppal(), 30000));
        const QPoint at = q.ppal()->pos();
        // A details window still open at exit keeps the place it had when
        // it was last closed, however the user moved it since.
        const PosVentana dtl = q.run().posVentanas[POS_DETALLES];
        q.ppal()->Nueva(s("P"), QString());
        frmDetalles* d = q.ppal()->detalles();
        QVERIFY(QTest::qWaitForWindowExposed(d, 30000));
        const QPoint antes = d->pos();
        QWidget* titulo = d->findChild<QWidget*>(s("imgTitulo"));
        const QPoint desde = titulo->mapToGlobal(QPoint(60, titulo->height() / 2));
        auto n = [](int v) { return QString::number(v); };
        // One xdotool call: press on the details title, two moves, then release.
        xdotool({s("mousemove"), n(desde.x()), n(desde.y()), s("mousedown"), s("1"), s("mousemove"),
                 n(desde.x() + 30), n(desde.y() + 20), s("mousemove"), n(desde.x() + 70),
                 n(desde.y() + 50), s("mouseup"), s("1")});
        QVERIFY(esperar([&] { return d->pos() != antes; }));
        q.ppal()->close();
        QVERIFY(dialogos.cajas.empty());
        const std::string ini = home_.read("Tvl.ini");
        // The main window line holds top;left in twips, ended by CR LF.
        const std::string ppl = "[Ppl]=" + std::to_string(twips::deY(at.y())) + ";" +
                                std::to_string(twips::deX(at.x())) + "\r\n";
        QVERIFY2(ini.find(ppl) != std::string::npos, ini.c_str());
        // The stored place from before the drag, not where the window was dragged to.
        const std::string linea =
            "[Dtl]=" + std::to_string(dtl.top) + ";" + std::to_string(dtl.left) + "\r\n";
        QVERIFY2(ini.find(linea) != std::string::npos, ini.c_str());
    }

    void shellCommandsOpenTheirAddresses() {
        test::AperturaRegistrada* paginas = nullptr;
        // The factory builds the page opener the program will own and keeps a raw pointer to it,
        // so launches can be recorded.
        Programa p(dialogos, [&paginas](const Ejecucion& r, Dialogos& d) {
            auto a = std::make_unique<test::AperturaRegistrada>(r, d);
            paginas = a.get();
            return a;
        });
        Ejecucion& run = p.run();
        run.idiomaActual = "Español";
        run.dataDir = home_.path();
        run.strWebBase = "https://www.tarvelo.example/";
        p.cargarMenu();
        p.cargarPpal();
        // The toolbar's menu buttons open their menu just under the button.
        QVERIFY(QTest::qWaitForWindowExposed(p.ppal(), 30000));
        auto* tlb = p.ppal()->findChild<QToolBar*>(s("tlbHerramientas"));
        QAction* ayuda = tlb->findChild<QAction*>(s("Ayuda"));
        ayuda->trigger();
        QVERIFY(esperar([&] { return p.menu()->mnu_Ayud->isVisible(); }));
        const QWidget* boton = tlb->widgetForAction(ayuda);
        // The menu's left edge is the button's left edge and its top is the toolbar's bottom.
        QCOMPARE(p.menu()->mnu_Ayud->pos(), QPoint(boton->mapToGlobal(QPoint(0, 0)).x(),
                                                   tlb->mapToGlobal(QPoint(0, tlb->height())).y()));
        p.menu()->mnu_Ayud->hide();

        std::vector<std::pair<QString, int>> abiertas;
        // Records each address and the number passed with it.
        paginas->alLanzar =
            ([&](const QString& address, int digito) { abiertas.emplace_back(address, digito); });

        p.submenu(s("TVLWebFAQ"));
        // Neither an empty key nor an unknown one opens anything.
        p.submenu(s(""));
        p.submenu(s("NoSuchKey"));
        p.menu()->mnu_Actualizaciones->trigger();
        run.idiomaActual = "English";
        p.submenu(s("TVLWebFAQ"));
        p.menu()->mnu_Ayuda->trigger();

        // Three addresses in all: the FAQ in Spanish, the updates page in Spanish, then the FAQ in
        // English after the language changes. The help item opens a window, not an address.
        const QString b = s("https://www.tarvelo.example/Tvl/");
        QCOMPARE(abiertas.size(), std::size_t(3));
        QCOMPARE(abiertas[0], std::make_pair(b + s("Esp/default.asp?pag=faq.htm"), 2));
        QCOMPARE(abiertas[1],
                 std::make_pair(b + s("Esp/default.asp?pag=upgrade.asp&Ver=1.0.0"), 2));
        // The folder part follows the current language: Esp for Español, Eng for English.
        QCOMPARE(abiertas[2], std::make_pair(b + s("Eng/default.asp?pag=faq.htm"), 2));
        // The help opens in its own window, in the language now in use.
        QVERIFY(frmAyuda::abierta() && frmAyuda::abierta()->isVisible());
        QCOMPARE(frmAyuda::abierta()->windowTitle(), s("Tarvelo Help"));
        frmAyuda::abierta()->close();
    }
};

// Creates the application object and runs each private slot in order, with init before each one.
QTEST_MAIN(AppWidgetTest)
#include "AppWidgetTest.moc"
