#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "programs/TablaExe.h"
#include "settings/Ejecucion.h"
#include "window/Dialogos.h"

class QLabel;
class QWidget;

// The start-up programs as the windows use them: the run's table, starting
// and closing programs with the user told of what went wrong, and the
// start-up and shutdown steps. Made by the program's entry for the whole run.
namespace tarvelo {

class ExeIniciales {
  public:
    ExeIniciales(const Ejecucion& run, Dialogos& dialogos);

    programs::TablaExe& tabla() { return tabla_; }
    const programs::ListaExe& ListaExe() const { return tabla_.filas(); }

    // The table at a load of the window; a damaged file is told to the user.
    void cargar(QWidget* parent);
    // The unload; a file that could not be written is told to the user.
    void descargar(QWidget* parent);

    // Starts every ticked program in list order; returns how many were ticked.
    std::uint8_t AbrirExeIniciales(QWidget* parent);
    // Starts the program of the row with that key: message 20 when it runs
    // already, message 111 with the reason when it cannot be started.
    void AbrirExe(const QString& clave, QWidget* parent);
    // Closes the program of the first row with that path. A failure goes to
    // a message 21 box, or, at shutdown (lblError given), into the closing
    // window's label for a moment.
    void CerrarExe(const QString& ruta, QWidget* parent, QLabel* lblError = nullptr);
    // Closes every running program (at shutdown).
    void CerrarExeFin(QLabel* lblError);

    // The process ids of the programs running under Tarvelo's control.
    std::vector<std::uint32_t> procesos() const { return tabla_.procesos(); }

  private:
    const Ejecucion& run_;
    Dialogos& dialogos_;
    programs::TablaExe tabla_;
    // The follow-ups of the programs' first windows, which end with the run.
    QObject seguimientos_;
};

}  // namespace tarvelo
