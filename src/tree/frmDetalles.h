#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include "tree/AccionesPpal.h"
#include "tree/TaskTree.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarvelo {

class DialogChrome;

// The details window: creates or edits one page or folder. It works on a copy
// of the tree's folders (trv), where the user picks the folder that is to
// hold the entry; confirming writes the entry into the main window's tree.
class frmDetalles : public QWidget {
    Q_OBJECT
  public:
    explicit frmDetalles(const ServiciosArbol& servicios);
    ~frmDetalles() override;

    // Set by the main window before cargar().
    QString Accion;       // "Alta" or "Edición"
    QString TipoACrear;   // "P" or "C"
    QString ClaveSel;     // the folder that is to hold the entry
    QString ClaveActual;  // the entry edited, or the key given to a new one

    // The load: captions, the address given (a dropped link or file), the
    // window's caption from the action and kind words, the chrome.
    void cargar(const QString& direccion);
    // Fills trv with the root and the other nodes in collection order,
    // missing ancestors first; folders only when soloCarpetas.
    void CopiarArbol(bool soloCarpetas);
    // The fields of an edited entry.
    void llenarDesdeNodo(NodeId id, const QString& rutaPadre);
    // The focus goes to the name and the main window's pointer is reset.
    void activar();
    // Validates and writes the entry, then closes; stays open on a refusal.
    bool AplicarDetalles();

    // The largest text one field of the file can hold, in bytes.
    static constexpr int kMaxBytes = 65535;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void crearControles();
    // The folder of the item (the page's folder for a page) holds the entry.
    void elegirCarpeta(QTreeWidgetItem* item);
    QString rutaEnCopia(QTreeWidgetItem* item) const;
    QTreeWidgetItem* copiar(NodeId id, bool soloCarpetas);
    void avisarCampo(QWidget* campo, const QString& texto);
    // What a field says when "|" is typed or pasted into it.
    QString textoSeparador() const;
    bool camposGuardables();

    ServiciosArbol s_;
    DialogChrome* chrome_ = nullptr;
    QTreeWidget* trv_ = nullptr;
    QLineEdit* txtCarpetaSel_ = nullptr;
    QLineEdit* txtNombre_ = nullptr;
    QLineEdit* txtURL_ = nullptr;
    QPlainTextEdit* txtDescrip_ = nullptr;
    QLineEdit* txtClaves_ = nullptr;
    QPlainTextEdit* txtObs_ = nullptr;
    QLabel* lblUltimaVisitaDat_ = nullptr;
    QComboBox* cmbTamano_ = nullptr;
    QPushButton* cmdAceptar_ = nullptr;
    QPushButton* cmdCancelar_ = nullptr;
    QLabel* lblstrCP_ = nullptr;
    QLabel* lblstrAccion_ = nullptr;
    QLabel* lblTamano_ = nullptr;
    QHash<QString, QTreeWidgetItem*> items_;  // the copy's items by key
};

}  // namespace tarvelo
