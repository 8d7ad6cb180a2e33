#pragma once

#include <QString>

#include "tree/AccionesPpal.h"

class QWidget;

// The import commands of the main window: the folder dialog, the importer of
// the core, and the tree and page list showing what came in.
namespace tarvelo {

// The folder dialog: the prompt as its title unless it is "@@@". Returns the
// chosen path, or the empty text on Cancel.
QString ElegirCarpeta(Dialogos& dialogos, QWidget* owner, const QString& prompt);

// The commands "Favoritos" and "Bookmarks" of the main window.
void ImportarFavoritosIE(const ServiciosArbol& s);
void ImportarBookmarks(const ServiciosArbol& s);

// The command "ExportarBookmarks": the whole tree as a bookmark file, in the
// file the save dialog gives.
void ExportarBookmarks(const ServiciosArbol& s);

}  // namespace tarvelo
