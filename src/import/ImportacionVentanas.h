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

}  // namespace tarvelo
