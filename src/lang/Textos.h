#pragma once

#include <QString>
#include <QStringList>

#include "lang/Idioma.h"

// The language files seen from the windows: QString in, QString out.
namespace tarvelo {

// The messages of the run's current language, read when asked for, so that a
// language switch takes effect at the next message.
class Textos {
  public:
    explicit Textos(const Idioma& idioma) : idioma_(idioma) {}

    // The fields of message id in IdiomaActual.
    QStringList LeerMensaje(int id) const;
    // Field i of message id, empty when the entry has fewer fields.
    QString campoMensaje(int id, int i) const;

  private:
    const Idioma& idioma_;
};

}  // namespace tarvelo
