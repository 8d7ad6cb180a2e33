#include "tree/ImagenesArbol.h"

#include <QHash>
#include <QString>

// The resources live in a static library; they must be registered by hand.
static void initTarveloPpalResources() {
    Q_INIT_RESOURCE(tarvelo_ppal);
}

namespace tarvelo {

void ImagenesArbol::inicializar() {
    static const bool done = (initTarveloPpalResources(), true);
    (void)done;
}

namespace {

struct Fuente {
    const char* tema;     // icon name of the freedesktop theme, or nullptr
    const char* recurso;  // our own picture
};

// Indexes 1 (root) and 5 (marked page) have no fitting theme icon: the mark
// must be told apart from a plain page at a glance, so both are ours.
const Fuente kFuentes[] = {
    {nullptr, nullptr},
    {nullptr, ":/tarvelo/img/raiz.svg"},
    {"folder", ":/tarvelo/img/carpeta.svg"},
    {"folder-open", ":/tarvelo/img/carpeta-abierta.svg"},
    {"text-html", ":/tarvelo/img/pagina.svg"},
    {nullptr, ":/tarvelo/img/pagina-marcada.svg"},
    {nullptr, ":/tarvelo/img/puntero-carpeta.svg"},
    {nullptr, ":/tarvelo/img/ventana-visible.svg"},
    {nullptr, ":/tarvelo/img/ventana-oculta.svg"},
};

}  // namespace

QIcon ImagenesArbol::imagen(int index) {
    inicializar();
    static QHash<int, QIcon> cache;
    if (index <= 0 || index >= static_cast<int>(std::size(kFuentes)))
        return {};
    auto it = cache.find(index);
    if (it != cache.end())
        return *it;
    const Fuente& f = kFuentes[index];
    QIcon propia(QString::fromLatin1(f.recurso));
    QIcon icono = f.tema ? QIcon::fromTheme(QString::fromLatin1(f.tema), propia) : propia;
    cache.insert(index, icono);
    return icono;
}

}  // namespace tarvelo
