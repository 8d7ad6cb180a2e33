#include "tree/Tareas.h"

#include <utility>

namespace tarvelo {

Tareas::Tareas(std::filesystem::path file) : store_(std::move(file)) {
    tree_.addObserver(this);
}

Tareas::~Tareas() {
    tree_.removeObserver(this);
}

const TareasLoad& Tareas::cargar(const std::string& rootName) {
    tree_.clear();
    carga_ = store_.cargarTareas(tree_, rootName);
    sucio_ = false;
    return carga_;
}

SaveResult Tareas::guardar() {
    SaveResult r = store_.guardarTareas(tree_);
    if (r.ok)
        sucio_ = false;
    return r;
}

}  // namespace tarvelo
