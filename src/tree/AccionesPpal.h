#pragma once

#include <QString>

#include "settings/Ejecucion.h"
#include "tree/Tareas.h"
#include "tree/TaskTree.h"
#include "window/Dialogos.h"

class QWidget;

// What the details and search windows, the importers and the drag-and-drop
// code ask of the main window, which shows the task tree and its page list.
namespace tarvelo {

class AccionesPpal {
  public:
    virtual ~AccionesPpal() = default;

    // The main window itself, as the owner of boxes and the hourglass.
    virtual QWidget* ventana() = 0;

    // ListarDetalles: the page list shows the folder of that key.
    virtual void ListarDetalles(const QString& clave) = 0;
    // Orders the node's children (folders first) and scrolls it into view.
    virtual void ExpandTree(NodeId nodo) = 0;
    // Opens the folders above the node and scrolls it into view.
    virtual void mostrarNodo(NodeId nodo) = 0;
    virtual void seleccionarNodo(NodeId nodo) = 0;
    // Selects the node's row in the page list and scrolls it into view.
    virtual void seleccionarFilaDe(NodeId nodo) = 0;
    // The node selected and clicked as the user would.
    virtual void CliquearNodo(const QString& clave) = 0;

    // Moves the node with everything below it into the folder, while the
    // tree view's expansions order no folder; false when the tree refuses.
    virtual bool moverNodo(NodeId nodo, NodeId carpeta) = 0;

    // The entry commands on the selected node.
    virtual void Editar() = 0;
    virtual bool Eliminar(bool flgEmiteMsg) = 0;

    // The page's last visit, now.
    virtual void SetHora_Tag(const QString& clave) = 0;
    // LanzarPagina with the window-state digit, as the main window opens pages.
    virtual void abrirDireccion(const QString& direccion, int digito) = 0;
    // The pause after each of several pages opened in a row: the window keeps
    // painting but takes no input.
    virtual void pausaEntrePaginas() = 0;
};

// What a window of the task tree is handed when it is made: the run, the
// dialogs, the owner of the tree and the main window's actions.
struct ServiciosArbol {
    Ejecucion& run;
    Dialogos& dialogos;
    Tareas& tareas;
    AccionesPpal& ppal;
};

}  // namespace tarvelo
