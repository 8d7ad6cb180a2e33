#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "tree/CopiasTareas.h"
#include "tree/Historial.h"
#include "tree/TaskStore.h"
#include "tree/TaskTree.h"

// The one owner of the task tree for the whole run: the tree, its file and
// the change mark flgTrvSucio. The mark follows the tree's own change
// notifications, so every change marks the tree, whoever makes it; a load and
// a successful save clear it. Beside the tree it keeps the run's undo history
// and the dated backups of the file.
namespace tarvelo {

// What a restore from a backup did.
struct Restauracion {
    bool hecha = false;
    std::string error;         // why nothing was restored; empty when it was
    TareasLoad carga;          // what the reader found in the backup
    InformeCopia copiaPrevia;  // the backup of the tree as it was before
    NodeId seleccionar = kNoNode;
};

class Tareas : private TaskTreeObserver {
  public:
    // reloj: the clock of the dated backups; the system's when empty.
    explicit Tareas(std::filesystem::path file, CopiasTareas::Reloj reloj = {});
    ~Tareas() override;
    Tareas(const Tareas&) = delete;
    Tareas& operator=(const Tareas&) = delete;

    TaskTree& tree() { return tree_; }
    const TaskTree& tree() const { return tree_; }
    const TaskStore& store() const { return store_; }

    // CargarTareas: the tree from the file (the root alone, named rootName,
    // when there is none). What the loader could not place is in the result.
    const TareasLoad& cargar(const std::string& rootName);
    const TareasLoad& ultimaCarga() const { return carga_; }

    // GuardarTareas: the whole tree to the file; the mark is cleared only
    // when the file was written. Before the first load there is nothing of
    // the user's to write, and the file is left alone.
    SaveResult guardar();
    bool cargado() const { return cargado_; }

    // flgTrvSucio: the tree changed since it was last loaded or saved.
    bool flgTrvSucio() const { return sucio_; }

    // The undo history of the run: a load forgets it, a save does not.
    Historial& historial() { return historial_; }
    const Historial& historial() const { return historial_; }

    // The dated backups of the file. A save makes the day's backup first, as
    // an import or a repair should.
    CopiasTareas& copias() { return copias_; }
    InformeCopia copiaDelDia();
    // A day's backup that could not be made is told once: the report is
    // given here once, and again only after a backup has worked.
    std::optional<InformeCopia> tomarAvisoCopia() { return std::exchange(avisoCopia_, {}); }

    // Puts the tree of a backup in place of the tree, as one step the history
    // can undo. The tree as it is now is first kept as a backup of its own;
    // nothing changes when the backup cannot be read or that copy cannot be
    // made. The file is written at the next save.
    Restauracion restaurar(const std::filesystem::path& copia, const std::string& rootName);

  private:
    void marcar() { sucio_ = true; }
    void nodeAboutToBeAdded(NodeId, int) override {}
    void nodeAdded(NodeId) override { marcar(); }
    void nodeAboutToBeRemoved(NodeId) override {}
    void nodeRemoved(NodeId, int) override { marcar(); }
    void nodeAboutToBeMoved(NodeId, NodeId, int) override {}
    void nodeMoved(NodeId) override { marcar(); }
    void childrenAboutToBeReordered(NodeId) override {}
    void childrenReordered(NodeId, const std::vector<NodeId>&) override { marcar(); }
    void nodeChanged(NodeId) override { marcar(); }
    void treeAboutToBeReset() override {}
    void treeReset() override { marcar(); }

    TaskTree tree_;
    TaskStore store_;
    TareasLoad carga_;
    bool sucio_ = false;
    bool cargado_ = false;
    CopiasTareas copias_;
    std::optional<InformeCopia> avisoCopia_;
    bool copiaFallida_ = false;
    Historial historial_;  // after tree_, so that it goes first
};

}  // namespace tarvelo
