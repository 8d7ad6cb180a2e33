#include "import/ImportacionVentanas.h"

#include <QWidget>

#include <filesystem>

#include "import/ImportarBookmarks.h"
#include "import/ImportarFavoritosIE.h"
#include "lang/Textos.h"

namespace tarvelo {

namespace {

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

void importar(const ServiciosArbol& s, int mensajePrompt, Importador importador,
              bool avisarSinArchivo) {
    QWidget* ventana = s.ppal.ventana();
    const Textos textos(s.run);
    RelojDeArena reloj(*ventana);
    const QString carpeta =
        ElegirCarpeta(s.dialogos, ventana, textos.campoMensaje(mensajePrompt, 0));
    if (carpeta.isEmpty())
        return;
    TaskTree& tree = s.tareas.tree();
    const ImportResult r = importador(tree, std::filesystem::path(carpeta.toStdString()));
    if (r.imported()) {
        s.ppal.seleccionarNodo(r.root);
        s.ppal.ExpandTree(tree.root());
        s.ppal.ExpandTree(r.root);
        s.ppal.mostrarNodo(r.root);
        s.ppal.ListarDetalles(QString::fromStdString(r.rootKey));
        return;
    }
    if (r.message != 0 && avisarSinArchivo) {
        // The language's message; after it the file or the profiles it is about.
        QString texto = textos.campoMensaje(r.message, 0);
        if (r.status != ImportStatus::NoBookmarkFile)
            texto += u'\n' + QString::fromStdString(r.detail);
        s.dialogos.critico(ventana, texto, textos.campoMensaje(r.message, 1));
        return;
    }
    // Nothing was added; say why rather than let it pass for an import.
    s.dialogos.critico(ventana, QString::fromStdString(r.detail), ventana->windowTitle());
}

}  // namespace

QString ElegirCarpeta(Dialogos& dialogos, QWidget* owner, const QString& prompt) {
    return dialogos.elegirCarpeta(owner, prompt == u"@@@" ? QString() : prompt);
}

void ImportarFavoritosIE(const ServiciosArbol& s) {
    importar(s, 101, &tarvelo::ImportarFavoritosIE, false);
}

void ImportarBookmarks(const ServiciosArbol& s) {
    importar(s, 100, &tarvelo::ImportarBookmarks, true);
}

}  // namespace tarvelo
