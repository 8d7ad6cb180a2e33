/*
 * Backs the Dialogos interface with real Qt dialogs, each run modally by exec() on the stack.
 * Message boxes stay on top, the open and save dialogs share one helper that differs only in
 * accept and file mode, and folders come from Qt's static directory dialog.
 */
#include "window/DialogosQt.h"

#include <QFileDialog>

namespace tarvelo {
namespace {

// An open or a save dialog for one file; empty when cancelled.
QString dialogoArchivo(QWidget* parent, const QString& nombre, const QStringList& filtros,
                       const QString& sufijo, QFileDialog::AcceptMode modo) {
    QFileDialog d(parent);
    d.setObjectName(nombre);
    // ExistingFile lets only a present file be picked when opening; AnyFile accepts a new name
    // when saving.
    d.setFileMode(modo == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                  : QFileDialog::AnyFile);
    d.setAcceptMode(modo);
    d.setNameFilters(filtros);
    d.setDefaultSuffix(sufijo);
    // A rejected dialog and an empty selection both give the empty string that callers read as
    // Cancel.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

}  // namespace

QMessageBox::StandardButton DialogosQt::mostrar(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& texto, const QString& titulo,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) {
    QMessageBox m(icon, titulo, texto, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        m.setDefaultButton(defaultButton);
    // The main window stays on top of everything; so must its questions.
    m.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // With standard buttons only, exec() returns the clicked button's value, or the Escape
    // button's when the box is closed, so the cast holds.
    return static_cast<QMessageBox::StandardButton>(m.exec());
}

QString DialogosQt::elegirArchivo(QWidget* parent, const QString& nombre,
                                  const QStringList& filtros, const QString& sufijo) {
    return dialogoArchivo(parent, nombre, filtros, sufijo, QFileDialog::AcceptOpen);
}

QString DialogosQt::guardarArchivo(QWidget* parent, const QString& nombre,
                                   const QStringList& filtros, const QString& sufijo) {
    return dialogoArchivo(parent, nombre, filtros, sufijo, QFileDialog::AcceptSave);
}

QString DialogosQt::elegirCarpeta(QWidget* parent, const QString& titulo) {
    return QFileDialog::getExistingDirectory(parent, titulo, QString(), QFileDialog::ShowDirsOnly);
}

}  // namespace tarvelo
