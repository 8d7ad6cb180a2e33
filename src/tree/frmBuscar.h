#pragma once

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "tree/AccionesPpal.h"

class QLineEdit;
class QToolBar;
class QTreeView;

// The search window: finds the entries of the task tree whose name or data
// holds a text and lists them with the page list's columns; the found pages
// can be opened, one entry edited, the selected entries deleted. The rows are
// a snapshot of the moment the search ran.
namespace tarvelo {

class DialogChrome;
class ResultadosBusquedaModel;

class frmBuscar : public QWidget {
    Q_OBJECT
  public:
    // menu: the results' pop-up, owned by the menu window, whose entries act
    // on the open search window.
    frmBuscar(const ServiciosArbol& servicios, QMenu* menu);
    ~frmBuscar() override;

    // Shows the one search window of the main window, created and loaded on
    // first use, and brings it to the front.
    static frmBuscar* mostrar(const ServiciosArbol& servicios, QMenu* menu);
    static frmBuscar* abierto();

    // Captions, the window-state names and the window chrome.
    void cargar();

    void EjecutarBusqueda();
    void AbrirSeleccionadas();
    void Editar2();
    void Eliminar2();
    void LanzarEditPorMenu();
    void seleccionarTodo();

    ResultadosBusquedaModel* modelo() const { return modelo_; }
    QMenu* menu() const { return mnuLsvBuscar_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void crearControles();
    std::vector<int> filasSeleccionadas() const;
    int filaDeClave(const QString& clave) const;
    bool teclaLista(QKeyEvent* e);

    ServiciosArbol s_;
    ResultadosBusquedaModel* modelo_ = nullptr;
    DialogChrome* chrome_ = nullptr;
    QLineEdit* txtBuscar_ = nullptr;
    QToolBar* tlbBuscar_ = nullptr;
    QTreeView* lsvBuscar_ = nullptr;
    QPointer<QMenu> mnuLsvBuscar_;
    std::vector<std::string> estados_;  // message 102, read at load
    bool cerrada_ = false;
};

}  // namespace tarvelo
