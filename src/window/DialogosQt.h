/*
 * Declares the Qt-backed Dialogos: QMessageBox for the boxes, QFileDialog for files and folders.
 */
#pragma once

#include "window/Dialogos.h"

namespace tarvelo {

// The real boxes and dialogs of Qt.
class DialogosQt : public Dialogos {
  public:
    // The overrides repeat no default arguments, so a call through a DialogosQt reference must
    // pass all six, while one through Dialogos gets the base defaults.
    QMessageBox::StandardButton mostrar(QWidget* parent, QMessageBox::Icon icon,
                                        const QString& texto, const QString& titulo,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString elegirArchivo(QWidget* parent, const QString& nombre, const QStringList& filtros,
                          const QString& sufijo) override;
    QString guardarArchivo(QWidget* parent, const QString& nombre, const QStringList& filtros,
                           const QString& sufijo) override;
    QString elegirCarpeta(QWidget* parent, const QString& titulo) override;
};

}  // namespace tarvelo
