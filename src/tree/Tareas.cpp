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
    cargado_ = true;
    return carga_;
}

SaveResult Tareas::guardar() {
    if (!cargado_)
        return {true, {}};
    SaveResult r = store_.guardarTareas(tree_);
    if (r.ok)
        sucio_ = false;
    return r;
}

}  // namespace tarvelo
