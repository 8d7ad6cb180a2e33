#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tree/Rama.h"
#include "tree/TaskTree.h"

// The undo history of the task tree for one run. It listens to the tree's own
// notifications, so every change is in it, whoever makes it. Callers group the
// changes of one user's action into a named step (Historial::Paso); a change
// made outside any step is a step of its own. What is no edit of the user's
// (the folders the view opens and closes, the marks and visit times of opened
// pages, the marks a save clears, a load) is made inside a
// Historial::FueraDelHistorial on purpose.
//
// Entries are found again by their keys, which never change, so undoing and
// redoing give back the same keys, order, names, data strings, images, check
// marks and expanded states. Undo and redo change the tree as any change does:
// the tree's owner marks it changed and the next save writes it.
namespace tarvelo {

// What a step did, for the words of "Undo ..." and "Redo ...".
enum class TipoPaso {
    Cambio,        // a change made outside any named step
    Nueva,         // a new page or folder
    Edicion,       // the details window's changes to an entry
    Nombre,        // a folder's name typed in the box above the list
    Marca,         // a check mark set or cleared, with everything below it
    Eliminacion,   // entries deleted with everything in them
    Movimiento,    // entries moved into another folder
    Orden,         // a folder's entries put in order
    Importacion,   // one whole import
    Idioma,        // the root renamed by a language switch
    Restauracion,  // the tree replaced by a backup
};

struct InfoPaso {
    TipoPaso tipo = TipoPaso::Cambio;
    // The name of the entry the step is about (the caller's, else the
    // entry's name when the step ended); empty when there is none.
    std::string nombre;
};

// What an undo or a redo did.
struct ResultadoPaso {
    bool hecho = false;  // false: there was no step, or a step is open
    InfoPaso paso;
    NodeId seleccionar = kNoNode;  // the entry to select afterwards
};

class Historial : private TaskTreeObserver {
  public:
    // At least this many steps are kept while they take no more than
    // kMemoriaMaxima; beyond it the oldest go, but never the newest step.
    static constexpr std::size_t kPasosMaximos = 200;
    static constexpr std::size_t kMemoriaMaxima = std::size_t{64} << 20;

    explicit Historial(TaskTree& tree, std::size_t pasosMaximos = kPasosMaximos,
                       std::size_t memoriaMaxima = kMemoriaMaxima);
    ~Historial() override;
    Historial(const Historial&) = delete;
    Historial& operator=(const Historial&) = delete;

    // One step: every change made while it is open goes into it. A step
    // opened inside another joins that one. A step in which nothing changed
    // leaves no trace. With `juntar`, a step that follows one of the same
    // kind about the same entry joins it, until cortarJuntar() or another
    // step (the name typed letter by letter is one step).
    class Paso {
      public:
        Paso(Historial& historial, TipoPaso tipo, std::string nombre = {}, bool juntar = false);
        ~Paso();
        Paso(const Paso&) = delete;
        Paso& operator=(const Paso&) = delete;

      private:
        Historial& h_;
    };

    // Changes made while it is open are not the user's edits and stay out of
    // the history.
    class FueraDelHistorial {
      public:
        explicit FueraDelHistorial(Historial& historial);
        ~FueraDelHistorial();
        FueraDelHistorial(const FueraDelHistorial&) = delete;
        FueraDelHistorial& operator=(const FueraDelHistorial&) = delete;

      private:
        Historial& h_;
    };

    bool puedeDeshacer() const { return !deshacer_.empty() && !abierto(); }
    bool puedeRehacer() const { return !rehacer_.empty() && !abierto(); }
    // The step the next undo or redo would take back or do again.
    std::optional<InfoPaso> aDeshacer() const;
    std::optional<InfoPaso> aRehacer() const;

    ResultadoPaso deshacer();
    ResultadoPaso rehacer();

    // Ends the joining of steps (the box lost the focus).
    void cortarJuntar() { juntarAbierto_ = false; }
    // Forgets every step (a new tree was loaded).
    void olvidar();

    std::size_t pasosADeshacer() const { return deshacer_.size(); }
    std::size_t pasosARehacer() const { return rehacer_.size(); }
    std::size_t memoria() const { return bytes_; }

  private:
    // One change, holding what it takes to go the other way: applying it
    // changes the tree and keeps what the tree held, so that applying it
    // again goes back.
    struct Registro {
        enum class Tipo : std::uint8_t {
            Presencia,  // an entry added (rama empty) or removed (rama holds it)
            Traslado,   // an entry moved: its other parent and row
            Orden,      // a folder's children: their other order
            Campos,     // fields of an entry: their other values
            Reinicio,   // the whole tree replaced: the other tree
        };
        explicit Registro(Tipo t) : tipo(t) {}
        Tipo tipo;
        std::uint8_t campos = 0;  // Campos: a bit for each TaskField held
        int fila = 0;
        std::string clave;  // the entry (the folder for Orden)
        std::string padre;  // Presencia, Traslado: the parent's key ("" for the root)
        std::optional<Rama> rama;
        TaskNode valores;                 // Campos: the other values
        std::vector<std::string> claves;  // Orden: the other order
        std::size_t bytes = 0;
    };
    struct PasoGuardado {
        InfoPaso info;
        bool juntar = false;
        std::vector<Registro> registros;
        std::size_t bytes = 0;
    };

    bool abierto() const { return nivel_ > 0; }
    bool registrando() const { return !aplicando_ && fuera_ == 0 && !reiniciado_; }
    void abrir(TipoPaso tipo, std::string nombre, bool juntar);
    void cerrar();
    void abrirSuelto();
    void cerrarSuelto();
    void anotar(Registro&& r);
    void guardarPaso(PasoGuardado&& paso);
    void recortar(bool recienEnRehacer = false);
    void aplicar(Registro& r);
    NodeId foco(const Registro& r) const;
    std::string nombreDe(const Registro& r) const;
    ResultadoPaso mover(std::deque<PasoGuardado>& desde, std::deque<PasoGuardado>& hacia,
                        bool deshaciendo);
    static std::size_t medir(const Registro& r);

    void nodeAboutToBeAdded(NodeId, int) override;
    void nodeAdded(NodeId node) override;
    void nodeAboutToBeRemoved(NodeId node) override;
    void nodeRemoved(NodeId, int) override { cerrarSuelto(); }
    void nodeAboutToBeMoved(NodeId node, NodeId newParent, int newRow) override;
    void nodeMoved(NodeId) override { cerrarSuelto(); }
    void childrenAboutToBeReordered(NodeId parent) override;
    void childrenReordered(NodeId, const std::vector<NodeId>&) override { cerrarSuelto(); }
    void nodeAboutToChange(NodeId node, TaskField field) override;
    void nodeChanged(NodeId) override { cerrarSuelto(); }
    void treeAboutToBeReset() override;
    void treeReset() override { cerrarSuelto(); }

    TaskTree& tree_;
    const std::size_t pasosMaximos_;
    const std::size_t memoriaMaxima_;
    std::deque<PasoGuardado> deshacer_;  // the newest last
    std::deque<PasoGuardado> rehacer_;   // the next to redo last
    std::size_t bytes_ = 0;
    PasoGuardado actual_;  // the open step
    int nivel_ = 0;        // open Paso scopes
    int fuera_ = 0;        // open FueraDelHistorial scopes
    bool aplicando_ = false;
    bool suelto_ = false;      // the open step is a change outside any step
    bool reiniciado_ = false;  // the open step replaced the whole tree
    bool juntarAbierto_ = false;
    // Entries added in the open step: their later field changes need no
    // record, since taking the entry back keeps its fields as they are then.
    std::unordered_set<NodeId> nuevos_;
};

}  // namespace tarvelo
