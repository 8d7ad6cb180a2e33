/*
 * Connects the main window's import and export commands to the importers and the exporter. Both
 * imports go through importar: it asks for a folder and runs the importer on the task tree. It
 * then selects and shows the new import root, or reports why nothing came in. Export asks for a
 * file first, writes the whole tree, then reports either way.
 */
#include "import/ImportacionVentanas.h"

#include <QLocale>
#include <QWidget>

#include <filesystem>

#include "import/ExportarBookmarks.h"
#include "import/ImportarBookmarks.h"
#include "import/ImportarFavoritosIE.h"
#include "import/VisitDate.h"
#include "lang/CaptionFile.h"
#include "lang/Textos.h"
#include "lang/TraducirForm.h"

namespace tarvelo {

namespace {

// The hourglass on the main window for the length of one import.
class RelojDeArena {
  public:
    // The constructor sets the wait cursor and the destructor clears it, so every return path
    // restores the cursor. Copying is deleted so that two guards never clear one cursor.
    explicit RelojDeArena(QWidget& w) : w_(w) { w_.setCursor(Qt::WaitCursor); }
    ~RelojDeArena() { w_.unsetCursor(); }
    RelojDeArena(const RelojDeArena&) = delete;
    RelojDeArena& operator=(const RelojDeArena&) = delete;

  private:
    QWidget& w_;
};

using Importador = ImportResult (*)(TaskTree&, const std::filesystem::path&);

// Field 0 of message mensajePrompt titles the folder dialog. avisarSinArchivo decides whether a
// result's language message is shown. The hourglass is up from before the dialog until the return.
void importar(const ServiciosArbol& s, int mensajePrompt, Importador importador,
              bool avisarSinArchivo) {
    QWidget* ventana = s.ppal.ventana();
    const Textos textos(s.run);
    RelojDeArena reloj(*ventana);
    const QString carpeta =
        ElegirCarpeta(s.dialogos, ventana, textos.campoMensaje(mensajePrompt, 0));
    // On Cancel nothing is imported and no dialog appears.
    if (carpeta.isEmpty())
        return;
    TaskTree& tree = s.tareas.tree();
    const ImportResult r = importador(tree, std::filesystem::path(carpeta.toStdString()));
    if (r.imported()) {
        // The tree root's and the import root's branches are expanded so the new folder shows,
        // then its pages are listed by key.
        s.ppal.seleccionarNodo(r.root);
        s.ppal.ExpandTree(tree.root());
        s.ppal.ExpandTree(r.root);
        s.ppal.mostrarNodo(r.root);
        s.ppal.ListarDetalles(QString::fromStdString(r.rootKey));
        return;
    }
    // The favourites import passes false, so any message it names is passed over, and detail is
    // shown under the window title instead.
    if (r.message != 0 && avisarSinArchivo) {
        // The language's message; after it the file or the profiles it is about.
        QString texto = textos.campoMensaje(r.message, 0);
        // For NoBookmarkFile the message stands alone; any other message gets detail on a new
        // line.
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
    // "@@@" gives the dialog an empty title.
    return dialogos.elegirCarpeta(owner, prompt == u"@@@" ? QString() : prompt);
}

void ImportarFavoritosIE(const ServiciosArbol& s) {
    importar(s, 101, &tarvelo::ImportarFavoritosIE, false);
}

void ImportarBookmarks(const ServiciosArbol& s) {
    importar(s, 100, &tarvelo::ImportarBookmarks, true);
}

void ExportarBookmarks(const ServiciosArbol& s) {
    QWidget* ventana = s.ppal.ventana();
    const Textos textos(s.run);
    // The web pages' filter of the captions: a bookmark file is one.
    QStringList filtro;
    // The fields of caption "0020" are joined with "|" into the filter text that filtrosQt
    // converts.
    for (const std::string& f :
         lang::CaptionFile::load(s.run.dataDir, s.run.idiomaActual).lookup("0020").campos)
        filtro << QString::fromStdString(f);
    const QString archivo =
        s.dialogos.guardarArchivo(ventana, QStringLiteral("cdgExportar"),
                                  filtrosQt(filtro.join(QLatin1Char('|'))), QStringLiteral("html"));
    if (archivo.isEmpty())
        return;
    ExportResult r;
    {
        // The block scopes the hourglass, so it is gone before the result dialog opens.
        RelojDeArena reloj(*ventana);
        // Last visits were stamped in the locale's short date form.
        const DateOrder orden =
            dateOrderOfPattern(QLocale::system().dateFormat(QLocale::ShortFormat).toStdString());
        const TaskTree& tree = s.tareas.tree();
        r = tarvelo::ExportarBookmarks(tree, tree.root(), archivo.toStdString(), orden);
    }
    // Message 130 with the file path on success; otherwise message 131 with the exporter's detail.
    if (r.exported())
        s.dialogos.informacion(ventana, textos.campoMensaje(130, 0) + u'\n' + archivo,
                               textos.campoMensaje(130, 1));
    else
        s.dialogos.critico(ventana,
                           textos.campoMensaje(131, 0) + u'\n' + QString::fromStdString(r.detail),
                           textos.campoMensaje(131, 1));
}

}  // namespace tarvelo
