/*
 * Keeps the task tree, its store, its daily copies and its undo history in step. A load replaces
 * the tree outside the history and forgets every step. A save first tries the daily copy and then
 * writes the tree. A restore reads a copy into a separate tree, sets the current tree aside, and
 * then swaps the copy in as one history step.
 */
#include "tree/Tareas.h"

#include <utility>

namespace tarvelo {

Tareas::Tareas(std::filesystem::path file, CopiasTareas::Reloj reloj)
    : store_(std::move(file)), copias_(store_.file(), std::move(reloj)), historial_(tree_) {
    tree_.addObserver(this);
}

Tareas::~Tareas() {
    tree_.removeObserver(this);
}

const TareasLoad& Tareas::cargar(const std::string& rootName) {
    {
        // A load is no step: there is nothing to go back to before it.
        Historial::FueraDelHistorial fuera(historial_);
        tree_.clear();
        carga_ = store_.cargarTareas(tree_, rootName);
    }
    // Forgetting after the load means no earlier step can be undone into the new tree.
    historial_.olvidar();
    sucio_ = false;
    cargado_ = true;
    return carga_;
}

SaveResult Tareas::guardar() {
    // Before any load, the save is skipped and reported as successful, so an unloaded tree never
    // overwrites the file.
    if (!cargado_)
        return {true, {}};
    // The daily copy is tried before writing, and its failure does not stop the save.
    copiaDelDia();
    SaveResult r;
    {
        // The marks of opened pages that a save clears are no edit.
        Historial::FueraDelHistorial fuera(historial_);
        r = store_.guardarTareas(tree_);
    }
    if (r.ok)
        sucio_ = false;
    return r;
}

InformeCopia Tareas::copiaDelDia() {
    InformeCopia r = copias_.copiaDelDia();
    if (r.fallida()) {
        // avisoCopia_ keeps the first failure of a run; a copy made or already present clears both
        // fields, and other results change neither.
        if (!copiaFallida_)
            avisoCopia_ = r;
        copiaFallida_ = true;
    } else if (r.resultado == InformeCopia::Resultado::Hecha ||
               r.resultado == InformeCopia::Resultado::YaHabia) {
        copiaFallida_ = false;
        avisoCopia_.reset();
    }
    return r;
}

Restauracion Tareas::restaurar(const std::filesystem::path& copia, const std::string& rootName) {
    Restauracion r;
    TaskTree nuevo;
    TaskStore lector(copia);
    // The copy is read into a separate tree, so a missing, unreadable or empty file leaves the
    // shown tree untouched.
    r.carga = lector.cargarTareas(nuevo, rootName);
    if (r.carga.missing) {
        r.error = "Cannot read " + copia.string() + ": there is no such file";
        return r;
    }
    for (const TareasProblem& p : r.carga.problems)
        if (p.kind == TareasProblem::Kind::Unreadable) {
            r.error = p.message;
            return r;
        }
    if (r.carga.records == 0) {
        r.error = copia.string() + " holds no task tree";
        return r;
    }
    // The tree as it is shown, the marks of pages opened in this run too.
    std::string error;
    const std::optional<std::string> bytes = encodeTareas(tree_, &error);
    if (!bytes) {
        r.error = error;
        return r;
    }
    // The current tree is written aside before it is replaced; if that fails, the restore stops.
    r.copiaPrevia = copias_.copiaAntesDeRestaurar(*bytes);
    if (r.copiaPrevia.fallida()) {
        r.error = r.copiaPrevia.error;
        return r;
    }
    {
        Historial::Paso paso(historial_, TipoPaso::Restauracion, copia.filename().string());
        tree_.clear();
        // After clear the tree is empty, so ponerRama puts the copied branch in as the new root.
        ponerRama(tree_, copiarRama(nuevo, nuevo.root()), kNoNode, 0);
    }
    r.hecha = true;
    r.seleccionar = tree_.root();
    return r;
}

}  // namespace tarvelo
