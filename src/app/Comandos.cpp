#include "app/Comandos.h"

#include <QApplication>
#include <QUrl>
#include <QWidget>

#include "app/Aplicacion.h"
#include "app/ComandosWeb.h"
#include "app/Version.h"
#include "app/frmAbout.h"
#include "browser/AperturaPaginas.h"
#include "lang/LanguageFiles.h"
#include "lang/TraducirForm.h"

namespace tarvelo {

void RecaptionarIdioma() {
    app().flgCambioIdioma = true;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (w->objectName().endsWith(QStringLiteral("Ppal"))) {
            TraducirForm(w);
        } else if (!w->objectName().isEmpty() && !w->inherits("QMenu")) {
            // Unloaded: the window is made again, in the new language, when opened.
            w->close();
        }
    }
}

QString direccionAyuda(int contexto) {
    QUrl url = QUrl::fromLocalFile(
        QString::fromStdString(lang::helpFilePath(app().dataDir, app().idiomaActual).string()));
    url.setFragment(QString::number(contexto));
    return url.toString();
}

void MostrarAyuda(QWidget* parent, int contexto) {
    AperturaPaginas::abrir(parent, direccionAyuda(contexto), 0);
}

bool AbrirComandoWeb(QWidget* parent, const QString& key) {
    const auto address = direccionComandoWeb(key.toStdString(), app().strWebBase,
                                             app().idiomaActual, TARVELO_VERSION);
    if (!address)
        return false;
    AperturaPaginas::abrir(parent, QString::fromStdString(*address), 2);
    return true;
}

void MostrarAcercaDe(QWidget* parent) {
    frmAbout::mostrar(parent);
}

int contextoAyudaDe(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        bool ok = false;
        const int id = w->property(kPropiedadContextoAyuda).toInt(&ok);
        if (ok && id > 0)
            return id;
    }
    return 100;
}

}  // namespace tarvelo
