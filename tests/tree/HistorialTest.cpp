// The undo history: every kind of step undone and redone, each checked on the
// bytes a save writes; a save between; the redo branch cut off; the bounds.

#include "tree/Historial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "import/ImportarFavoritosIE.h"
#include "support/TempDir.h"
#include "tree/Tareas.h"

using namespace tarvelo;
using tarvelo::test::TempDir;
namespace fs = std::filesystem;

namespace {

const std::string kCorreoTag = "https://mail.example/|Correo\r\ndel día|mail|notas|1/2/24 10:00|2";

// CR: C2 Trabajo (P2 Correo, P3 Wiki, C3 Sub (P4 Viejo)), P5 Noticias,
// C4 Ocio (P6 zeta, P7 alfa: not yet in order).
void escribirArbol(const fs::path& file) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "Raíz", IMG_RAIZ);
    t.setExpanded(r, true);
    const NodeId trabajo = t.addChild(r, "C2", "Trabajo", IMG_CARPETA);
    t.setExpandedImage(trabajo, IMG_CARPETA_ABIERTA);
    t.setExpanded(trabajo, true);
    t.setTag(trabajo, "|||||2");
    const NodeId correo = t.addChild(trabajo, "P2", "Correo", IMG_PAGINA_MARCADA);
    t.setTag(correo, kCorreoTag);
    t.setChecked(correo, true);
    t.setTag(t.addChild(trabajo, "P3", "Wiki", IMG_PAGINA), "https://wiki.example/|||||0");
    const NodeId sub = t.addChild(trabajo, "C3", "Sub", IMG_CARPETA);
    t.setTag(t.addChild(sub, "P4", "Viejo", IMG_PAGINA), "https://old.example/|||||1");
    t.setTag(t.addChild(r, "P5", "Noticias", IMG_PAGINA), "https://news.example/|||||0");
    const NodeId ocio = t.addChild(r, "C4", "Ocio", IMG_CARPETA);
    t.setTag(t.addChild(ocio, "P6", "zeta", IMG_PAGINA), "https://z.example/|||||0");
    t.setTag(t.addChild(ocio, "P7", "alfa", IMG_PAGINA), "https://a.example/|||||0");
    ASSERT_TRUE(TaskStore(file).guardarTareas(t).ok);
}

struct Fixture {
    TempDir dir;
    fs::path file = dir / "Tareas.mwl";
    Tareas tareas{file};
    Fixture() {
        escribirArbol(file);
        tareas.cargar("Raíz");
    }
    TaskTree& tree() { return tareas.tree(); }
    Historial& historial() { return tareas.historial(); }
    NodeId operator[](const char* key) { return tree().find(key); }
    // What a save writes now.
    std::string guardado() {
        EXPECT_TRUE(tareas.guardar().ok);
        return dir.read("Tareas.mwl");
    }
    std::string clave(NodeId id) { return id == kNoNode ? "-" : tree().node(id).key; }
};

struct Caso {
    const char* nombre;
    TipoPaso tipo;
    std::function<void(Fixture&)> hacer;
    const char* trasDeshacer;  // the entry to select after the undo
    const char* trasRehacer;   // and after the redo
};

// A favourites folder of two shortcuts in a subfolder.
fs::path favoritos(const TempDir& dir) {
    dir.write("Favs/Sub/uno.url", "[InternetShortcut]\r\nURL=https://uno.example/\r\n");
    dir.write("Favs/dos.url", "[InternetShortcut]\r\nURL=https://dos.example/\r\n");
    return dir / "Favs";
}

const Caso kCasos[] = {
    {"new page", TipoPaso::Nueva,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Nueva);
         const NodeId id = f.tree().addChild(f["C2"], "P8", "Nueva", IMG_PAGINA);
         f.tree().setTag(id, "https://new.example/|d|k|n|(new)|2");
         f.tree().setExpandedImage(id, 0);
     },
     "C2", "P8"},
    {"new folder", TipoPaso::Nueva,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Nueva);
         const NodeId id = f.tree().addChild(f["CR"], "C5", "Carpeta", IMG_CARPETA);
         f.tree().setExpandedImage(id, IMG_CARPETA_ABIERTA);
         f.tree().setTag(id, "|||||2");
     },
     "CR", "C5"},
    {"edit of every field", TipoPaso::Edicion,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Edicion);
         const NodeId id = f["P2"];
         f.tree().setText(id, "Correo nuevo");
         f.tree().setTag(id, "https://other.example/|||||0");
         f.tree().setImage(id, IMG_PAGINA);
         f.tree().setSelectedImage(id, IMG_PAGINA);
         f.tree().setExpandedImage(id, 3);
         f.tree().setChecked(id, false);
         f.tree().setExpanded(id, true);
     },
     "P2", "P2"},
    {"edit that moves the entry", TipoPaso::Edicion,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Edicion);
         f.tree().move(f["P3"], f["C4"]);
         f.tree().setTag(f["P3"], "https://wiki2.example/|||||1");
     },
     "P3", "P3"},
    {"delete of a folder with everything in it", TipoPaso::Eliminacion,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Eliminacion);
         f.tree().remove(f["C2"]);
     },
     "C2", "CR"},
    {"delete of a page among its siblings", TipoPaso::Eliminacion,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Eliminacion);
         f.tree().remove(f["P3"]);
     },
     "P3", "C2"},
    {"delete of the root, a new empty root made", TipoPaso::Eliminacion,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Eliminacion);
         f.tree().remove(f["CR"]);
         f.tree().addRoot("CR", "Mis páginas", IMG_RAIZ);
     },
     "CR", "CR"},
    {"move into another folder", TipoPaso::Movimiento,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Movimiento);
         f.tree().move(f["C3"], f["C4"]);
         f.tree().ordenarHijos(f["C4"]);
     },
     "C3", "C3"},
    {"order of a folder", TipoPaso::Orden,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Orden);
         f.tree().ordenarHijos(f["C4"]);
     },
     "C4", "C4"},
    {"check marks of a branch", TipoPaso::Marca,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Marca);
         f.tree().tildarRama(f["C2"], true, IMG_PAGINA_MARCADA);
     },
     "C2", "C2"},
    {"the root renamed by a language switch", TipoPaso::Idioma,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Idioma);
         f.tree().setText(f["CR"], "My pages");
     },
     "CR", "CR"},
    {"an import", TipoPaso::Importacion,
     [](Fixture& f) {
         Historial::Paso paso(f.historial(), TipoPaso::Importacion);
         ASSERT_TRUE(ImportarFavoritosIE(f.tree(), favoritos(f.dir)).imported());
     },
     "CR", "C5"},
    {"a change outside any step", TipoPaso::Cambio,
     [](Fixture& f) { f.tree().setText(f["P5"], "Diario"); }, "P5", "P5"},
};

}  // namespace

// Each kind of step: the undo writes the bytes the file had before it, the
// redo those it had after, again and again; the tree is marked changed so
// that the periodic save keeps it, and the entry to select is named.
TEST(Historial, EveryKindOfStepIsUndoneAndRedoneExactly) {
    for (const Caso& c : kCasos) {
        SCOPED_TRACE(c.nombre);
        Fixture f;
        const std::string antes = f.guardado();
        c.hacer(f);
        ASSERT_EQ(f.historial().pasosADeshacer(), 1u);
        ASSERT_EQ(f.historial().aDeshacer()->tipo, c.tipo);
        EXPECT_TRUE(f.tareas.flgTrvSucio());
        const std::string despues = f.guardado();  // the history outlives a save
        ASSERT_NE(antes, despues);
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            const ResultadoPaso u = f.historial().deshacer();
            ASSERT_TRUE(u.hecho);
            EXPECT_EQ(u.paso.tipo, c.tipo);
            EXPECT_EQ(f.clave(u.seleccionar), c.trasDeshacer);
            EXPECT_TRUE(f.tareas.flgTrvSucio());
            EXPECT_EQ(f.guardado(), antes);
            EXPECT_FALSE(f.historial().puedeDeshacer());
            const ResultadoPaso r = f.historial().rehacer();
            ASSERT_TRUE(r.hecho);
            EXPECT_EQ(f.clave(r.seleccionar), c.trasRehacer);
            EXPECT_TRUE(f.tareas.flgTrvSucio());
            EXPECT_EQ(f.guardado(), despues);
        }
    }
}

// Steps taken back one after another reach each earlier file in turn.
TEST(Historial, SeveralStepsGoBackInTurn) {
    Fixture f;
    std::vector<std::string> estados{f.guardado()};
    for (const Caso& c : kCasos) {
        if (c.tipo == TipoPaso::Eliminacion)
            continue;  // after the root's delete the other steps find nothing
        c.hacer(f);
        // A step that found nothing to do (the folder was in order) is none.
        if (f.historial().pasosADeshacer() == estados.size())
            estados.push_back(f.guardado());
    }
    f.tree().remove(f["C2"]);
    estados.push_back(f.guardado());
    for (std::size_t i = estados.size() - 1; i > 0; --i) {
        ASSERT_TRUE(f.historial().deshacer().hecho);
        EXPECT_EQ(f.guardado(), estados[i - 1]) << "step " << i;
    }
    EXPECT_FALSE(f.historial().deshacer().hecho);
    while (f.historial().rehacer().hecho) {
    }
    EXPECT_EQ(f.guardado(), estados.back());
}

TEST(Historial, ANewChangeCutsOffTheRedo) {
    Fixture f;
    kCasos[4].hacer(f);  // delete C2
    ASSERT_TRUE(f.historial().deshacer().hecho);
    EXPECT_TRUE(f.historial().puedeRehacer());
    const std::string antes = f.guardado();
    f.tree().setText(f["P5"], "Diario");
    EXPECT_FALSE(f.historial().puedeRehacer());
    EXPECT_FALSE(f.historial().rehacer().hecho);
    EXPECT_NE(f["C2"], kNoNode);
    ASSERT_TRUE(f.historial().deshacer().hecho);
    EXPECT_EQ(f.guardado(), antes);
}

// Steps group what they hold: a step inside another joins it, an empty step
// leaves nothing, the letters of a typed name are one step until the joining
// is cut, and nothing is undone while a step is open.
TEST(Historial, StepsGroupChanges) {
    Fixture f;
    const std::string antes = f.guardado();
    {
        Historial::Paso fuera(f.historial(), TipoPaso::Eliminacion, "Trabajo");
        Historial::Paso dentro(f.historial(), TipoPaso::Cambio);
        f.tree().remove(f["P2"]);
        f.tree().remove(f["P3"]);
        EXPECT_FALSE(f.historial().deshacer().hecho);
    }
    { Historial::Paso vacio(f.historial(), TipoPaso::Edicion); }
    ASSERT_EQ(f.historial().pasosADeshacer(), 1u);
    EXPECT_EQ(f.historial().aDeshacer()->tipo, TipoPaso::Eliminacion);
    EXPECT_EQ(f.historial().aDeshacer()->nombre, "Trabajo");

    const NodeId ocio = f["C4"];
    for (const char* nombre : {"O", "Oc", "Ocx"}) {
        Historial::Paso letra(f.historial(), TipoPaso::Nombre, {}, true);
        f.tree().setText(ocio, nombre);
    }
    f.historial().cortarJuntar();
    {
        Historial::Paso letra(f.historial(), TipoPaso::Nombre, {}, true);
        f.tree().setText(ocio, "Ocio 2");
    }
    ASSERT_EQ(f.historial().pasosADeshacer(), 3u);
    EXPECT_EQ(f.historial().aDeshacer()->nombre, "Ocio 2");
    f.historial().deshacer();
    EXPECT_EQ(f.tree().node(ocio).text, "Ocx");
    EXPECT_EQ(f.historial().aDeshacer()->nombre, "Ocx");
    EXPECT_EQ(f.historial().aDeshacer()->tipo, TipoPaso::Nombre);
    f.historial().deshacer();
    EXPECT_EQ(f.tree().node(ocio).text, "Ocio");
    f.historial().deshacer();
    EXPECT_EQ(f.guardado(), antes);
}

// Folders opened and closed in the view, the marks of opened pages and
// their visit times, and what a save clears, are no steps; a load forgets
// every step.
TEST(Historial, WhatIsNoEditStaysOut) {
    Fixture f;
    {
        Historial::FueraDelHistorial fuera(f.historial());
        f.tree().setExpanded(f["C4"], true);
        f.tree().ordenarHijos(f["C4"]);
        f.tree().setImage(f["P5"], IMG_PAGINA_MARCADA);
    }
    EXPECT_TRUE(f.tareas.flgTrvSucio());
    f.guardado();  // P5 goes back to image 4
    EXPECT_EQ(f.historial().pasosADeshacer(), 0u);
    f.tree().setText(f["P5"], "Diario");
    EXPECT_EQ(f.historial().pasosADeshacer(), 1u);
    EXPECT_EQ(f.historial().aDeshacer()->tipo, TipoPaso::Cambio);
    EXPECT_EQ(f.historial().aDeshacer()->nombre, "Diario");  // as it is named now
    f.tareas.cargar("Raíz");
    EXPECT_EQ(f.historial().pasosADeshacer(), 0u);
    EXPECT_FALSE(f.historial().deshacer().hecho);
}

// At most the bound of steps is kept; each of them still goes back exactly.
TEST(Historial, TheOldestStepsGoBeyondTheBound) {
    Fixture f;
    ASSERT_GE(Historial::kPasosMaximos, 100u);
    std::string tras50;
    for (std::size_t i = 0; i < Historial::kPasosMaximos + 50; ++i) {
        f.tree().setText(f["P5"], "Nombre " + std::to_string(i));
        if (i == 49)
            tras50 = f.guardado();
    }
    EXPECT_EQ(f.historial().pasosADeshacer(), Historial::kPasosMaximos);
    while (f.historial().deshacer().hecho) {
    }
    EXPECT_EQ(f.guardado(), tras50);
}

// A bound on memory: old steps go when a large one comes, but the newest is
// kept whatever its size, and so is a step just undone.
TEST(Historial, MemoryIsBoundedButTheNewestStepStays) {
    TaskTree tree;
    const NodeId root = tree.addRoot("CR", "R", IMG_RAIZ);
    for (int c = 0; c < 3; ++c) {
        const NodeId carpeta = tree.addChild(root, hexKey('C', c + 2), "F", IMG_CARPETA);
        for (int p = 0; p < 250; ++p)
            tree.setTag(tree.addChild(carpeta, hexKey('P', c * 250 + p + 2), "page", IMG_PAGINA),
                        std::string(200, 'x') + "|||||0");
    }
    Historial h(tree, Historial::kPasosMaximos, 150 * 1024);
    tree.setText(root, "R2");
    tree.remove(tree.find("C2"));  // some 100 KB
    EXPECT_EQ(h.pasosADeshacer(), 2u);
    tree.remove(tree.find("C3"));
    EXPECT_EQ(h.pasosADeshacer(), 1u);
    EXPECT_LE(h.memoria(), 150u * 1024);
    ASSERT_TRUE(h.deshacer().hecho);
    EXPECT_EQ(tree.node(tree.find("C3")).children.size(), 250u);
    ASSERT_TRUE(h.rehacer().hecho);
    EXPECT_EQ(tree.find("C3"), kNoNode);

    Historial pequeno(tree, Historial::kPasosMaximos, 1024);
    h.olvidar();
    tree.remove(tree.find("C4"));
    EXPECT_EQ(pequeno.pasosADeshacer(), 1u);
    EXPECT_GT(pequeno.memoria(), 1024u);
    ASSERT_TRUE(pequeno.deshacer().hecho);
    EXPECT_EQ(tree.node(tree.find("C4")).children.size(), 250u);
}
