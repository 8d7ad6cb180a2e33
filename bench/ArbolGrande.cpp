/*
 * Builds the shared benchmark data from a fixed-seed generator. `words` joins random entries of a
 * fixed list, and `makeTree` hangs each new entry under a random folder made so far. Every tenth
 * entry becomes a folder; the rest are pages with a pipe-separated data string.
 */
#include "ArbolGrande.h"

#include <algorithm>

namespace tarvelo::bench {

double fastest(const std::vector<double>& v) {
    // `v` must hold at least one timing, since the minimum of an empty range is its end.
    return *std::min_element(v.begin(), v.end());
}

namespace {

const char* const kWords[] = {
    "Noticias", "tiempo",   "Música",   "recetas", "Zeitung", "página", "Bank",     "viajes",
    "foro",     "correo",   "Película", "código",  "manual",  "tienda", "Straße",   "guía",
    "deportes", "política", "economía", "ciencia", "blog",    "wiki",   "Programa", "Radio",
    "mapas",    "fotos",    "vídeos",   "libros",  "escuela", "salud",  "juegos",   "arte"};
constexpr std::size_t kWordCount = sizeof kWords / sizeof *kWords;

}  // namespace

std::string words(std::mt19937& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i)
            s += ' ';
        s += kWords[rng() % kWordCount];
    }
    return s;
}

TaskTree makeTree(std::size_t n) {
    // The fixed seed, and drawing in the same order each time, make equal `n` give equal trees.
    std::mt19937 rng(12345);
    TaskTree t;
    t.reserve(n);
    const NodeId root = t.addRoot("CR", "Raíz", IMG_RAIZ);
    std::vector<NodeId> folders{root};
    int folderNo = 2, pageNo = 2;
    for (std::size_t i = 1; i < n; ++i) {
        // `folders` starts with only the root, so entries 1 to 9 land there; folders added later
        // are drawn too, which nests them.
        const NodeId parent = folders[rng() % folders.size()];
        if (i % 10 == 0) {
            const NodeId f =
                t.addChild(parent, hexKey('C', folderNo++), words(rng, 2), IMG_CARPETA);
            t.setSelectedImage(f, IMG_CARPETA_ABIERTA);
            t.setExpandedImage(f, IMG_CARPETA_ABIERTA);
            t.setTag(f, "|||||2");
            folders.push_back(f);
        } else {
            const int k = pageNo++;
            const NodeId p =
                t.addChild(parent, hexKey('P', k % 0x7FFF + 2) + "-" + std::to_string(k),
                           words(rng, 3), IMG_PAGINA);
            t.setSelectedImage(p, IMG_PAGINA);
            t.setChecked(p, rng() % 20 == 0);
            // Every page has an address and a last visit; half have a
            // description, a third keywords, one in ten notes.
            t.setTag(p, "https://www.site" + std::to_string(k) + ".example/" + words(rng, 1) +
                            "/index.html|" + (rng() % 2 ? words(rng, 6) : std::string()) + "|" +
                            (rng() % 3 == 0 ? words(rng, 3) : std::string()) + "|" +
                            (rng() % 10 == 0 ? words(rng, 8) : std::string()) +
                            "|12/11/2026 18:45:10|" + std::to_string(rng() % 3));
        }
    }
    return t;
}

}  // namespace tarvelo::bench
