/*
 * Hands the windows the fields of a numbered message as QStrings, reading the language through the
 * referenced Idioma at each call.
 */
#include "lang/Textos.h"

#include "lang/Messages.h"

namespace tarvelo {

QStringList Textos::LeerMensaje(int id) const {
    QStringList out;
    for (const std::string& f : lang::LeerMensaje(idioma_.dataDir, idioma_.idiomaActual, id).campos)
        out << QString::fromStdString(f);
    return out;
}

QString Textos::campoMensaje(int id, int i) const {
    const QStringList f = LeerMensaje(id);
    // A negative index or one past the last field gives an empty QString.
    return i >= 0 && i < f.size() ? f[i] : QString();
}

}  // namespace tarvelo
