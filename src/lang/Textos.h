#pragma once

#include <QString>
#include <QStringList>

// The language files seen from the windows: QString in, QString out.
namespace tarvelo {

// The fields of message id in IdiomaActual (LeerMensaje of the data directory).
QStringList LeerMensaje(int id);
// Field i of message id, empty when the entry has fewer fields.
QString campoMensaje(int id, int i);

}  // namespace tarvelo
