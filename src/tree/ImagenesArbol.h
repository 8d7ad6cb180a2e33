#pragma once

#include <QIcon>

// imlTrvTareas: the indexed pictures that the tree, the page list and the
// browser-window list share (1 root, 2 folder, 3 open folder, 4 page, 5 marked
// page, 6 the pointer over the details window's tree, 7 visible window,
// 8 hidden window). Icons come from the desktop's theme where one fits, with
// our own pictures as fallback.
namespace tarvelo {

class ImagenesArbol {
  public:
    // The picture of an index; a null icon for 0 and unknown indexes.
    static QIcon imagen(int index);
    // Registers the pictures bundled with the main window (":/tarvelo/img/...").
    static void inicializar();
};

}  // namespace tarvelo
