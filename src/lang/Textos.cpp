#include "lang/Textos.h"

#include "app/Aplicacion.h"
#include "lang/Messages.h"

namespace tarvelo {

QStringList LeerMensaje(int id) {
    QStringList out;
    for (const std::string& f : lang::LeerMensaje(app().dataDir, app().idiomaActual, id).campos)
        out << QString::fromStdString(f);
    return out;
}

QString campoMensaje(int id, int i) {
    const QStringList f = LeerMensaje(id);
    return i >= 0 && i < f.size() ? f[i] : QString();
}

}  // namespace tarvelo
