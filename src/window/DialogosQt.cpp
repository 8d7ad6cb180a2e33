#include "window/DialogosQt.h"

#include <QFileDialog>

namespace tarvelo {

QMessageBox::StandardButton DialogosQt::mostrar(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& texto, const QString& titulo,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) {
    QMessageBox m(icon, titulo, texto, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        m.setDefaultButton(defaultButton);
    // The main window stays on top of everything; so must its questions.
    m.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return static_cast<QMessageBox::StandardButton>(m.exec());
}

QString DialogosQt::elegirArchivo(QWidget* parent, const QString& nombre,
                                  const QStringList& filtros, const QString& sufijo) {
    QFileDialog d(parent);
    d.setObjectName(nombre);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setNameFilters(filtros);
    d.setDefaultSuffix(sufijo);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

QString DialogosQt::guardarArchivo(QWidget* parent, const QString& nombre,
                                   const QStringList& filtros, const QString& sufijo) {
    QFileDialog d(parent);
    d.setObjectName(nombre);
    d.setFileMode(QFileDialog::AnyFile);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setNameFilters(filtros);
    d.setDefaultSuffix(sufijo);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().first();
}

QString DialogosQt::elegirCarpeta(QWidget* parent, const QString& titulo) {
    return QFileDialog::getExistingDirectory(parent, titulo, QString(), QFileDialog::ShowDirsOnly);
}

}  // namespace tarvelo
