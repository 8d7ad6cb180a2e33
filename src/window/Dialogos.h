#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Every message box and every file or folder dialog of the program goes
// through this interface: the program shows the real ones, tests answer them.
namespace tarvelo {

class Dialogos {
  public:
    virtual ~Dialogos() = default;

    // A box with the given icon, buttons and default button; returns the
    // button chosen (the Escape button when the box is closed).
    virtual QMessageBox::StandardButton mostrar(
        QWidget* parent, QMessageBox::Icon icon, const QString& texto, const QString& titulo,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;

    // An existing file to open; the empty text on Cancel. The dialog carries
    // the object name, the name filters and the default suffix given.
    virtual QString elegirArchivo(QWidget* parent, const QString& nombre,
                                  const QStringList& filtros, const QString& sufijo) = 0;

    // A file to write, the same way; an existing one is replaced only when the
    // user says so.
    virtual QString guardarArchivo(QWidget* parent, const QString& nombre,
                                   const QStringList& filtros, const QString& sufijo) = 0;

    // A folder of the file system with the title given; the empty text on Cancel.
    virtual QString elegirCarpeta(QWidget* parent, const QString& titulo) = 0;

    // The usual shapes: a Yes/No question (No by default unless told), an
    // exclamation, a critical error and a plain information.
    QMessageBox::StandardButton pregunta(
        QWidget* parent, const QString& texto, const QString& titulo,
        QMessageBox::StandardButton defaultButton = QMessageBox::No) {
        return mostrar(parent, QMessageBox::Question, texto, titulo,
                       QMessageBox::Yes | QMessageBox::No, defaultButton);
    }
    void aviso(QWidget* parent, const QString& texto, const QString& titulo) {
        mostrar(parent, QMessageBox::Warning, texto, titulo);
    }
    void critico(QWidget* parent, const QString& texto, const QString& titulo) {
        mostrar(parent, QMessageBox::Critical, texto, titulo);
    }
    void informacion(QWidget* parent, const QString& texto, const QString& titulo) {
        mostrar(parent, QMessageBox::Information, texto, titulo);
    }
};

}  // namespace tarvelo
