#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include "window/Dialogos.h"

// The dialogs of a widget test: every box is recorded and answered from a
// queue of answers, or, when none is queued, by its default button as a user
// pressing Enter would; file and folder dialogs answer from their own queues
// (an empty queue stands for Cancel).
namespace tarvelo::test {

class DialogosDePrueba : public Dialogos {
  public:
    struct Caja {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    std::deque<QMessageBox::StandardButton> respuestas;
    std::deque<QString> archivos;
    std::deque<QString> carpetas;
    std::deque<QString> archivosGuardar;
    std::vector<Caja> cajas;  // every box shown, oldest first
    // What the file and folder dialogs were asked, oldest first.
    std::vector<QString> dialogosArchivo;
    std::vector<QString> dialogosCarpeta;
    // Runs while a file or folder dialog is up, before it answers.
    std::function<void()> mientrasElige;
    // Runs while a box is up, before it answers: the program's timer goes on
    // meanwhile, as in a real box's event loop.
    std::function<void()> mientrasMuestra;

    QMessageBox::StandardButton mostrar(QWidget*, QMessageBox::Icon icon, const QString& texto,
                                        const QString& titulo, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        cajas.push_back({icon, titulo, texto, buttons, defaultButton});
        if (mientrasMuestra)
            mientrasMuestra();
        if (!respuestas.empty()) {
            const auto r = respuestas.front();
            respuestas.pop_front();
            return r;
        }
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        for (auto b : {QMessageBox::Ok, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes})
            if (buttons.testFlag(b))
                return b;
        return QMessageBox::NoButton;
    }

    QString elegirArchivo(QWidget*, const QString& nombre, const QStringList&,
                          const QString&) override {
        dialogosArchivo.push_back(nombre);
        if (mientrasElige)
            mientrasElige();
        return tomar(archivos);
    }

    QString guardarArchivo(QWidget*, const QString& nombre, const QStringList&,
                           const QString&) override {
        dialogosArchivo.push_back(nombre);
        if (mientrasElige)
            mientrasElige();
        return tomar(archivosGuardar);
    }

    QString elegirCarpeta(QWidget*, const QString& titulo) override {
        dialogosCarpeta.push_back(titulo);
        if (mientrasElige)
            mientrasElige();
        return tomar(carpetas);
    }

    // The last box shown, or an empty one.
    Caja ultima() const { return cajas.empty() ? Caja{} : cajas.back(); }
    void limpiar() { *this = DialogosDePrueba{}; }

  private:
    static QString tomar(std::deque<QString>& cola) {
        if (cola.empty())
            return {};
        QString r = cola.front();
        cola.pop_front();
        return r;
    }
};

}  // namespace tarvelo::test
