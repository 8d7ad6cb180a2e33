/*
 * Keeps at most one translator for Qt's own texts installed: each call removes and deletes the
 * previous one, then installs a new one for the language's code when Qt's translations hold it.
 */
#include "lang/TraduccionQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "lang/IdiomaInicial.h"

namespace tarvelo::lang {

void traducirQt(std::string_view idioma) {
    // One translator for the whole run, replaced at a switch.
    static QTranslator* instalado = nullptr;
    // Removed before it is deleted, so Qt never keeps a pointer to a freed translator.
    if (instalado) {
        QCoreApplication::removeTranslator(instalado);
        delete instalado;
        instalado = nullptr;
    }
    const std::string codigo = codigoDeIdioma(idioma);
    // The old translator is already gone here, so English or an unknown code leaves Qt's
    // untranslated English texts.
    if (codigo.empty() || codigo == "en")
        return;
    auto* traductor = new QTranslator;
    // Looks for "qtbase_" plus the locale's name in Qt's translations folder; when nothing loads,
    // the new translator is dropped and none stays installed.
    if (!traductor->load(QLocale(QString::fromStdString(codigo)), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete traductor;
        return;
    }
    QCoreApplication::installTranslator(traductor);
    // Remembered so that the next call can remove it.
    instalado = traductor;
}

}  // namespace tarvelo::lang
