#pragma once

#include <filesystem>
#include <string>

#include "tree/TaskStore.h"
#include "tree/TaskTree.h"

// The one owner of the task tree for the whole run: the tree, its file and
// the change mark flgTrvSucio. The mark follows the tree's own change
// notifications, so every change marks the tree, whoever makes it; a load and
// a successful save clear it.
namespace tarvelo {

class Tareas : private TaskTreeObserver {
  public:
    explicit Tareas(std::filesystem::path file);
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
};

}  // namespace tarvelo
