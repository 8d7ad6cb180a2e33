/*
 * Builds every menu of the program in one hidden widget and wires the items that stand for
 * dispatcher commands. item() connects such an entry to emit submenu with its key; pop-up entries
 * are left unconnected for the windows that use them, which reach them through the public members
 * or by object name. Captions start as caption ids, and icons are applied by position after
 * TraducirForm. The language submenu is rebuilt by cargarIdiomas. A click there goes through
 * cambiarIdioma, which switches the language and then emits the Idioma command.
 */
#include "app/frmMenuPpal.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>

#include "lang/LanguageFiles.h"
#include "lang/Languages.h"
#include "lang/Textos.h"
#include "lang/TraduccionQt.h"
#include "lang/TraducirForm.h"
#include "window/ImagenSvg.h"

namespace tarvelo {

namespace {

// Uses the desktop theme's icon when the theme has one, else the SVG of that name under :/app/.
QIcon icono(const char* themeName, const char* resource) {
    return QIcon::fromTheme(QString::fromLatin1(themeName),
                            QIcon(QStringLiteral(":/app/") + QString::fromLatin1(resource)));
}

}  // namespace

frmMenuPpal::frmMenuPpal(Ejecucion& run, Dialogos& dialogos, QWidget* parent)
    : QWidget(parent), run_(run), dialogos_(dialogos) {
    cargarRecursosApp();
    setObjectName(QStringLiteral("frmMenuPpal"));
    setWindowTitle(QStringLiteral("frmMenuPpal"));

    mnuDir = menu("mnuDir", this);
    mnu_NvaP = item(mnuDir, QStringLiteral("mnu_NvaP"), "0101", "NvaPagina");
    mnu_NvaC = item(mnuDir, QStringLiteral("mnu_NvaC"), "0102", "NvaCarpeta");
    separador(mnuDir);
    mnu_Edicion = item(mnuDir, QStringLiteral("mnu_Edicion"), "0103", "Editar");
    separador(mnuDir);
    mnu_Eliminar = item(mnuDir, QStringLiteral("mnu_Eliminar"), "0104", "Eliminar");

    mnu_Importar = menu("mnu_Importar", this);
    mnu_IE = item(mnu_Importar, QStringLiteral("mnu_IE"), "0106", "Favoritos");
    mnu_BM = item(mnu_Importar, QStringLiteral("mnu_BM"), "0107", "Bookmarks");
    mnu_ExportarBM =
        item(mnu_Importar, QStringLiteral("mnu_ExportarBM"), "0108", "ExportarBookmarks");

    mnu_Opciones = menu("mnu_Opciones", this);
    mnu_Exe = item(mnu_Opciones, QStringLiteral("mnu_Exe"), "0110", "ExeAd");
    mnu_Prefer = item(mnu_Opciones, QStringLiteral("mnu_Prefer"), "0111", "Preferencias");
    separador(mnu_Opciones);
    mnu_Lengua = menu("mnu_Lengua", mnu_Opciones);
    mnu_Lengua->setTitle(QStringLiteral("0109"));
    mnu_Opciones->addMenu(mnu_Lengua);

    mnu_Ayud = menu("mnu_Ayud", this);
    mnu_Ayuda = item(mnu_Ayud, QStringLiteral("mnu_Ayuda"), "0113", "Ayuda");
    mnu_AcercaDe = item(mnu_Ayud, QStringLiteral("mnu_AcercaDe"), "0114", "AcercaDe");
    mnu_Web = menu("mnu_Web", mnu_Ayud);
    mnu_Web->setTitle(QStringLiteral("0131"));
    mnu_Ayud->addMenu(mnu_Web);
    mnu_KRBWeb = item(mnu_Web, QStringLiteral("mnu_KRBWeb"), "0132", "KRBWeb");
    mnu_TVLWeb = item(mnu_Web, QStringLiteral("mnu_TVLWeb"), "0133", "TVLWeb");
    mnu_TVLWebFAQ = item(mnu_Web, QStringLiteral("mnu_TVLWebFAQ"), "0134", "TVLWebFAQ");
    mnu_Actualizaciones =
        item(mnu_Ayud, QStringLiteral("mnu_Actualizaciones"), "0129", "Actualizaciones");
    mnu_NvosProductos =
        item(mnu_Ayud, QStringLiteral("mnu_NvosProductos"), "0130", "NvosProductos");
    // Without a web site to open, the web entries are not offered.
    const bool web = !run_.strWebBase.empty();
    // Hiding the submenu's menuAction hides the whole Web submenu inside the Help menu.
    for (QAction* a : {mnu_Web->menuAction(), mnu_Actualizaciones, mnu_NvosProductos})
        a->setVisible(web);

    // The pop-ups of the lists; the windows they serve connect these items.
    mnuTrvTareas = menu("mnuTrvTareas", this);
    // frmPpal::mostrarMenuArbol looks up the object names mnuLanzarUrl, mnuSep4 and mnuEdición
    // (and hides the first two for folders), so these names must stay as spelled.
    mnuLanzarUrl = item(mnuTrvTareas, QStringLiteral("mnuLanzarUrl"), "0117");
    separador(mnuTrvTareas, "mnuSep4");
    mnuEdicion = item(mnuTrvTareas, QStringLiteral("mnuEdición"), "0118");
    separador(mnuTrvTareas);
    mnuNvaP = item(mnuTrvTareas, QStringLiteral("mnuNvaP"), "0119");
    mnuNvaC = item(mnuTrvTareas, QStringLiteral("mnuNvaC"), "0120");
    separador(mnuTrvTareas);
    mnuBorrar = item(mnuTrvTareas, QStringLiteral("mnuBorrar"), "0121");

    mnuLsvTareas = menu("mnuLsvTareas", this);
    mnuEdicion2 = item(mnuLsvTareas, QStringLiteral("mnuEdición2"), "0118");
    separador(mnuLsvTareas);
    mnuNvaP2 = item(mnuLsvTareas, QStringLiteral("mnuNvaP2"), "0119");
    mnuNvaC2 = item(mnuLsvTareas, QStringLiteral("mnuNvaC2"), "0120");
    separador(mnuLsvTareas);
    mnuBorrar2 = item(mnuLsvTareas, QStringLiteral("mnuBorrar2"), "0121");

    mnuLsvResultados = menu("mnuLsvResultados", this);
    mnuAlFrente = item(mnuLsvResultados, QStringLiteral("mnuAlFrente"), "0122");
    separador(mnuLsvResultados);
    mnuCerrarP = item(mnuLsvResultados, QStringLiteral("mnuCerrarP"), "0123");
    separador(mnuLsvResultados);
    mnuSelTodo = item(mnuLsvResultados, QStringLiteral("mnuSelTodo"), "0124");

    mnuExeIniciales = menu("mnuExeIniciales", this);
    mnuAbrirCerrar = item(mnuExeIniciales, QStringLiteral("mnuAbrirCerrar"), "0125");
    separador(mnuExeIniciales);
    mnuInsExe = item(mnuExeIniciales, QStringLiteral("mnuInsExe"), "0126");
    separador(mnuExeIniciales);
    mnuBorrarExe = item(mnuExeIniciales, QStringLiteral("mnuBorrarExe"), "0128");

    mnuLsvBuscar = menu("mnuLsvBuscar", this);
    mnuLanzarEdit = item(mnuLsvBuscar, QStringLiteral("mnuLanzarEdit"), "0127");
    separador(mnuLsvBuscar);
    mnuEdicion3 = item(mnuLsvBuscar, QStringLiteral("mnuEdición3"), "0118");
    separador(mnuLsvBuscar);
    mnuBorrar3 = item(mnuLsvBuscar, QStringLiteral("mnuBorrar3"), "0121");
    separador(mnuLsvBuscar);
    mnuSelTodo2 = item(mnuLsvBuscar, QStringLiteral("mnuSelTodo2"), "0124");

    // The first language item exists at design; the list fills it at start-up.
    cargarIdiomas({});

    // Each array is indexed by the item's position in its menu, separators counted. mnuDir runs
    // NvaP 0, NvaC 1, separator 2, Edicion 3, separator 4, Eliminar 5, hence slots 0, 1, 3 and 5.
    // In mnu_Opciones, slot 3 is the language submenu's action.
    imgDir[0] = icono("document-new", "pagina_nueva.svg");
    imgDir[1] = icono("folder-new", "carpeta_nueva.svg");
    imgDir[3] = icono("document-properties", "editar.svg");
    imgDir[5] = icono("edit-delete", "eliminar.svg");
    imgImp[0] = icono("document-import", "importar_favoritos.svg");
    imgImp[1] = icono("bookmarks", "importar_marcadores.svg");
    imgOpc[0] = icono("system-run", "programas.svg");
    imgOpc[1] = icono("preferences-system", "preferencias.svg");
    imgOpc[3] = icono("preferences-desktop-locale", "idioma.svg");
    imgAyuda[0] = icono("help-contents", "ayuda.svg");
    imgAyuda[1] = icono("help-about", "acerca.svg");

    // The load: captions, then the pictures.
    TraducirForm(this, run_);
    ponerImagenes();
}

QMenu* frmMenuPpal::menu(const char* name, QWidget* parent) {
    auto* m = new QMenu(parent);
    m->setObjectName(QString::fromLatin1(name));
    // A top-level menu is only ever opened as a pop-up; its name is its title.
    m->setTitle(QString::fromLatin1(name));
    return m;
}

// The action is owned by its menu and starts with the caption id as its text. With a submenuKey,
// the key is captured by value, so every trigger emits the same command: for example, mnu_NvaP
// emits submenu("NvaPagina").
QAction* frmMenuPpal::item(QMenu* menu, const QString& name, const char* captionId,
                           const char* submenuKey) {
    auto* a = new QAction(QString::fromLatin1(captionId), menu);
    a->setObjectName(name);
    menu->addAction(a);
    if (submenuKey) {
        const QString key = QString::fromLatin1(submenuKey);
        connect(a, &QAction::triggered, this, [this, key] { emit submenu(key); });
    }
    return a;
}

void frmMenuPpal::separador(QMenu* menu, const char* name) {
    // A separator has no text: some styles would draw its "-" beside the line.
    auto* a = new QAction(menu);
    a->setSeparator(true);
    if (name)
        a->setObjectName(QString::fromLatin1(name));
    menu->addAction(a);
}

void frmMenuPpal::ponerImagenes() {
    // Positions past the end of the menu are skipped, so a shorter menu simply gets fewer icons.
    const auto poner = [](QMenu* m, const QIcon* icons, std::initializer_list<int> positions) {
        const QList<QAction*> items = m->actions();
        for (int pos : positions)
            if (pos < items.size())
                items[pos]->setIcon(icons[pos]);
    };
    poner(mnuDir, imgDir, {0, 1, 3, 5});
    poner(mnu_Importar, imgImp, {0, 1});
    poner(mnu_Opciones, imgOpc, {0, 1, 3});
    poner(mnu_Ayud, imgAyuda, {0, 1});
}

void frmMenuPpal::cargarIdiomas(const std::vector<std::string>& idiomas) {
    // Every item except item 0 is removed and deleted. Item 0 is reused, so it is created only on
    // the first call.
    for (int i = 0; i < mnu_Idioma.size(); ++i) {
        if (i == 0)
            continue;
        mnu_Lengua->removeAction(mnu_Idioma[i]);
        delete mnu_Idioma[i];
    }
    if (mnu_Idioma.isEmpty()) {
        auto* first = new QAction(mnu_Lengua);
        first->setObjectName(QStringLiteral("mnu_Idioma"));
        first->setCheckable(true);
        mnu_Lengua->addAction(first);
        connect(first, &QAction::triggered, this, [this, first] {
            // The ticks are set by the switch alone, not by the click itself.
            first->setChecked(!first->isChecked());
            cambiarIdioma(0);
        });
        mnu_Idioma = {first};
    } else {
        mnu_Idioma = {mnu_Idioma.first()};
    }
    // Example: with {English, Español, Français}, item 0 is renamed English and items 1 and 2 are
    // created for the other two, their handlers bound to indexes 1 and 2. A later call with two
    // names deletes both of those and creates one. An empty list leaves only item 0, with its text
    // unchanged.
    for (std::size_t i = 0; i < idiomas.size(); ++i) {
        QAction* a = i == 0 ? mnu_Idioma.first() : new QAction(mnu_Lengua);
        a->setText(QString::fromStdString(idiomas[i]));
        if (i > 0) {
            a->setObjectName(QStringLiteral("mnu_Idioma"));
            a->setCheckable(true);
            mnu_Lengua->addAction(a);
            const int index = int(i);
            connect(a, &QAction::triggered, this, [this, a, index] {
                a->setChecked(!a->isChecked());
                cambiarIdioma(index);
            });
            mnu_Idioma << a;
        }
    }
}

void frmMenuPpal::TildarMenuInicial() {
    const QString actual = QString::fromStdString(run_.idiomaActual);
    // The comparison runs before the rename, so a current language of Español still matches its
    // item. Only the matching item is ticked; no tick is cleared.
    for (QAction* a : mnu_Idioma) {
        if (a->text() == actual)
            a->setChecked(true);
        if (a->text() == QStringLiteral("Español"))
            a->setText(QString::fromStdString(lang::menuCaptionOf("Español")));
    }
}

void frmMenuPpal::cambiarIdioma(int i) {
    if (i < 0 || i >= mnu_Idioma.size())
        return;
    // The item may show a menu caption rather than the language name (Español is renamed), so the
    // text is mapped back to the language before use.
    const std::string elegido = lang::languageOfMenuCaption(mnu_Idioma[i]->text().toStdString());
    // A language without its files is refused with fields 0 and 1 of message 103, and nothing
    // changes.
    if (!lang::isLanguageComplete(run_.dataDir, elegido)) {
        const QStringList m = Textos(run_).LeerMensaje(103);
        dialogos_.critico(nullptr, m.value(0), m.value(1));
        return;
    }
    // The new language is stored before submenu("Idioma") is emitted, so the recaption pass that
    // frmPpal::Submenues runs for that key reads it.
    run_.idiomaActual = elegido;
    lang::traducirQt(elegido);
    for (int k = 0; k < mnu_Idioma.size(); ++k)
        mnu_Idioma[k]->setChecked(k == i);
    emit submenu(QStringLiteral("Idioma"));
}

QPoint frmMenuPpal::posicionPopup(QToolBar* toolbar, QAction* button) {
    const QWidget* w = toolbar->widgetForAction(button);
    // widgetForAction may return null; the menu then opens at the toolbar's left edge. Example: a
    // button at x 40 in a toolbar 24 pixels high maps the local point (40, 24) to screen
    // coordinates.
    return toolbar->mapToGlobal(QPoint(w ? w->x() : 0, toolbar->height()));
}

void frmMenuPpal::mostrarBajoBoton(QMenu* menu, QToolBar* toolbar, QAction* button) {
    // popup returns at once; the chosen item acts through its own connection.
    menu->popup(posicionPopup(toolbar, button));
}

}  // namespace tarvelo
