#pragma once

#include <QString>
#include <QStringList>

#include "settings/Ejecucion.h"

// The language files seen from the windows: QString in, QString out.
namespace tarvelo {

// The messages of the run's current language, read when asked for, so that a
// language switch takes effect at the next message.
class Textos {
  public:
    explicit Textos(const Ejecucion& run) : run_(run) {}

    // The fields of message id in IdiomaActual.
    QStringList LeerMensaje(int id) const;
    // Field i of message id, empty when the entry has fewer fields.
    QString campoMensaje(int id, int i) const;

  private:
    const Ejecucion& run_;
};

}  // namespace tarvelo
