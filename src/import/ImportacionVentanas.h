#pragma once

#include <QString>

class QWidget;

// The import commands of the main window: the folder dialog, the importer of
// the core, and the tree and page list showing what came in.
namespace tarvelo {

class frmPpal;

// The folder dialog: the prompt as its title unless it is "@@@"; only folders
// of the file system. Returns the chosen path, or the empty text on Cancel.
QString ElegirCarpeta(QWidget* owner, const QString& prompt);
// Test hook: the next folder ElegirCarpeta returns without showing a dialog
// (the empty text stands for Cancel).
void setSiguienteCarpeta(const QString& carpeta);

// The commands "Favoritos" and "Bookmarks" of the main window.
void ImportarFavoritosIE(frmPpal& ppal);
void ImportarBookmarks(frmPpal& ppal);

}  // namespace tarvelo
