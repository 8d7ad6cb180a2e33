#include "import/ImportacionVentanas.h"

#include <QFileDialog>
#include <QGuiApplication>

#include <deque>
#include <filesystem>

#include "app/MessageBox.h"
#include "import/ImportarBookmarks.h"
#include "import/ImportarFavoritosIE.h"
#include "lang/Textos.h"
#include "tree/frmDetalles.h"
#include "window/frmPpal.h"

namespace tarvelo {

namespace {

std::deque<QString>& siguientesCarpetas() {
    static std::deque<QString> d;
    return d;
}

// The hourglass on the main window for the length of one import.
class RelojDeArena {
  public:
    explicit RelojDeArena(QWidget& w) : w_(w) { w_.setCursor(Qt::WaitCursor); }
    ~RelojDeArena() { w_.unsetCursor(); }
    RelojDeArena(const RelojDeArena&) = delete;
    RelojDeArena& operator=(const RelojDeArena&) = delete;

  private:
    QWidget& w_;
};

using Importador = ImportResult (*)(TaskTree&, const std::filesystem::path&);

void importar(frmPpal& ppal, int mensajePrompt, Importador importador, bool avisarSinArchivo) {
    RelojDeArena reloj(ppal);
    const QString carpeta = ElegirCarpeta(&ppal, campoMensaje(mensajePrompt, 0));
    if (carpeta.isEmpty())
        return;
    const ImportResult r = importador(ppal.tree(), std::filesystem::path(carpeta.toStdString()));
    if (r.imported()) {
        // An import is a change like any other: the next save writes it.
        ppal.flgTrvSucio = true;
        ppal.seleccionarNodo(r.root);
        ppal.ExpandTree(ppal.tree().root());
        ppal.ExpandTree(r.root);
        ppal.mostrarNodo(r.root);
        ppal.ListarDetalles(QString::fromStdString(r.rootKey));
        return;
    }
    if (r.message != 0 && avisarSinArchivo) {
        // The language's message; after it the file or the profiles it is about.
        QString texto = campoMensaje(r.message, 0);
        if (r.status != ImportStatus::NoBookmarkFile)
            texto += u'\n' + QString::fromStdString(r.detail);
        MessageBox::critico(&ppal, texto, campoMensaje(r.message, 1));
        return;
    }
    // Nothing was added; say why rather than let it pass for an import.
    MessageBox::critico(&ppal, QString::fromStdString(r.detail), ppal.windowTitle());
}

}  // namespace

void setSiguienteCarpeta(const QString& carpeta) {
    siguientesCarpetas().push_back(carpeta);
}

QString ElegirCarpeta(QWidget* owner, const QString& prompt) {
    if (!siguientesCarpetas().empty()) {
        QString c = siguientesCarpetas().front();
        siguientesCarpetas().pop_front();
        return c;
    }
    const QString titulo = prompt == u"@@@" ? QString() : prompt;
    return QFileDialog::getExistingDirectory(owner, titulo, QString(), QFileDialog::ShowDirsOnly);
}

void ImportarFavoritosIE(frmPpal& ppal) {
    importar(ppal, 101, &tarvelo::ImportarFavoritosIE, false);
}

void ImportarBookmarks(frmPpal& ppal) {
    importar(ppal, 100, &tarvelo::ImportarBookmarks, true);
}

}  // namespace tarvelo
