#pragma once

#include "settings/Ejecucion.h"
#include "window/Dialogos.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QAction;
class QMenu;
class QToolBar;

// The hidden window that owns every menu of the program. The visible windows
// show its menus as pop-ups: four under the buttons of the main toolbar, the
// others on a right click in their lists. Items that run a command of the
// main window's dispatcher emit submenu(key); the other items are reached by
// the window they serve through the public QAction members.
namespace tarvelo {

class frmMenuPpal : public QWidget {
    Q_OBJECT
  public:
    frmMenuPpal(Ejecucion& run, Dialogos& dialogos, QWidget* parent = nullptr);

    // The language list into mnu_Idioma: item 0 takes the first name, each
    // further name a new item at the next index.
    void cargarIdiomas(const std::vector<std::string>& idiomas);
    // Ticks the item of IdiomaActual; "Español" is shown as "Español (Argentina)".
    void TildarMenuInicial();
    // The click of item i of mnu_Idioma: switches to its language when both of
    // its files exist (then runs the command "Idioma"), else message 103.
    void cambiarIdioma(int i);

    // Opens a menu just under a toolbar button: top-left corner at the
    // toolbar's left + the button's left, the toolbar's top + its height.
    static QPoint posicionPopup(QToolBar* toolbar, QAction* button);
    static void mostrarBajoBoton(QMenu* menu, QToolBar* toolbar, QAction* button);

    // Menus, in the order of the window.
    QMenu* mnuDir;
    QAction *mnu_NvaP, *mnu_NvaC, *mnu_Edicion, *mnu_Eliminar;
    QMenu* mnu_Importar;
    QAction *mnu_IE, *mnu_BM, *mnu_ExportarBM;
    QMenu* mnu_Opciones;
    QAction *mnu_Exe, *mnu_Prefer;
    QMenu* mnu_Lengua;
    QList<QAction*> mnu_Idioma;
    QMenu* mnu_Ayud;
    QAction *mnu_Ayuda, *mnu_AcercaDe;
    QMenu* mnu_Web;
    QAction *mnu_KRBWeb, *mnu_TVLWeb, *mnu_TVLWebFAQ, *mnu_Actualizaciones, *mnu_NvosProductos;
    QMenu* mnuTrvTareas;
    QAction *mnuLanzarUrl, *mnuEdicion, *mnuNvaP, *mnuNvaC, *mnuBorrar;
    QMenu* mnuLsvTareas;
    QAction *mnuEdicion2, *mnuNvaP2, *mnuNvaC2, *mnuBorrar2;
    QMenu* mnuLsvResultados;
    QAction *mnuAlFrente, *mnuCerrarP, *mnuSelTodo;
    QMenu* mnuExeIniciales;
    QAction *mnuAbrirCerrar, *mnuInsExe, *mnuBorrarExe;
    QMenu* mnuLsvBuscar;
    QAction *mnuLanzarEdit, *mnuEdicion3, *mnuBorrar3, *mnuSelTodo2;

    // The pictures the first four menus show, by position in their menu.
    QIcon imgDir[6], imgImp[2], imgOpc[4], imgAyuda[2];

  signals:
    // A command for the main window's dispatcher Submenues.
    void submenu(const QString& key);

  private:
    QMenu* menu(const char* name, QWidget* parent);
    QAction* item(QMenu* menu, const QString& name, const char* captionId,
                  const char* submenuKey = nullptr);
    void separador(QMenu* menu, const char* name = nullptr);
    void ponerImagenes();

  private:
    Ejecucion& run_;
    Dialogos& dialogos_;
};

}  // namespace tarvelo
