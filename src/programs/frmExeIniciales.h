#pragma once

#include <QPointer>
#include <QWidget>

#include "programs/ExeIniciales.h"
#include "settings/Ejecucion.h"
#include "window/Dialogos.h"

class QComboBox;
class QMenu;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The window of the start-up programs: the list with its check boxes and
// icons, the window state of the selected program, the toolbar, the pop-up
// menu and the keys. It shows and edits the run's table, which outlives it;
// its closing writes the list to ExeIni.mwl.
namespace tarvelo {

class DialogChrome;

class frmExeIniciales : public QWidget {
    Q_OBJECT
  public:
    // menu: the pop-up mnuExeIniciales of the menu window, whose entries the
    // main window connects to the open window; without one, no pop-up.
    frmExeIniciales(ExeIniciales& exe, Ejecucion& run, Dialogos& dialogos, QMenu* menu,
                    QWidget* parent = nullptr);
    ~frmExeIniciales() override;

    // Shows the one window of the run, made and loaded on first use, and
    // brings it to the front.
    static frmExeIniciales* mostrar(ExeIniciales& exe, Ejecucion& run, Dialogos& dialogos,
                                    QMenu* menu, QWidget* parent);
    static frmExeIniciales* abierto();

    // Captions, the table into the list with the icons, the chrome.
    void cargar();

    void NuevoExe();
    void EliminarExe();
    void AbrirExe();
    void CerrarExe();
    // Starts the selected program when it is not running, else closes it.
    void AbrirCerrarPorMenu();

    QTreeWidget* lista() const { return lsvExeIniciales_; }
    QMenu* menu() const { return mnuExeIniciales_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void crearControles();
    void CargarDesdeTabla();
    QTreeWidgetItem* agregarItem(const programs::ProgramaExe& p);
    QTreeWidgetItem* seleccionado() const;
    QString claveSeleccionada() const;
    void mostrarEstado(const QString& tag);
    void activar();

    ExeIniciales& exe_;
    Ejecucion& run_;
    Dialogos& dialogos_;
    DialogChrome* chrome_ = nullptr;
    QToolBar* tlbExeIniciales_ = nullptr;
    QComboBox* cmbTamano_ = nullptr;
    QTreeWidget* lsvExeIniciales_ = nullptr;
    QObject* cdgExeIniciales_ = nullptr;
    QPointer<QMenu> mnuExeIniciales_;
    bool llenando_ = false;
};

// The icon of a program of the list: a desktop entry's icon, else the icon
// theme's icon for the program's name, else the supplied NoIcon picture.
QIcon iconoPrograma(const QString& ruta);

}  // namespace tarvelo
