/*
 * Records every change the task tree announces through its observer callbacks and groups those
 * records into steps, which are then undone and redone by replaying them. A "about to" callback
 * turns a change into a Registro holding the state the tree is about to lose. anotar adds it to
 * the open step (actual_), and cerrar hands the finished step to guardarPaso, which pushes it onto
 * deshacer_ or joins it to the previous step. Undo and redo move a step between the two deques
 * through mover, where aplicar swaps each record's stored state with the tree's, so the same
 * record works in both directions. bytes_ keeps a running estimate of every stored step, and
 * recortar trims the oldest steps to stay within the step and memory bounds.
 */
#include "tree/Historial.h"

#include <algorithm>
#include <utility>

namespace tarvelo {

namespace {

// Registro::campos is a uint8_t, so only a field whose enum value is below 8 gets a bit that fits.
constexpr std::uint8_t bit(TaskField f) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(f));
}

// Capacity is an estimate of heap use: a capacity of 15 or less is treated as held inside the
// string object, which sizeof(Registro) already counts.
std::size_t textBytes(const std::string& s) {
    return s.capacity() > 15 ? s.capacity() : 0;
}

// Swaps one field of node with the value kept in `valores`, through the
// tree's setter, so that the views hear of it.
template <typename T>
void cambiar(TaskTree& tree, NodeId id, T TaskNode::*campo, void (TaskTree::*poner)(NodeId, T),
             TaskNode& valores) {
    // The current value is read before the setter runs, because the setter overwrites it; the old
    // value then goes into valores, so the next apply swaps back.
    T actual = tree.node(id).*campo;
    (tree.*poner)(id, std::move(valores.*campo));
    valores.*campo = std::move(actual);
}

// Every field listed in kCampos has a case here, so an apply reaches each bit that a record holds.
void cambiarCampo(TaskTree& tree, NodeId id, TaskField f, TaskNode& valores) {
    switch (f) {
        case TaskField::Text:
            return cambiar(tree, id, &TaskNode::text, &TaskTree::setText, valores);
        case TaskField::Tag:
            return cambiar(tree, id, &TaskNode::tag, &TaskTree::setTag, valores);
        case TaskField::Image:
            return cambiar(tree, id, &TaskNode::image, &TaskTree::setImage, valores);
        case TaskField::SelectedImage:
            return cambiar(tree, id, &TaskNode::selectedImage, &TaskTree::setSelectedImage,
                           valores);
        case TaskField::ExpandedImage:
            return cambiar(tree, id, &TaskNode::expandedImage, &TaskTree::setExpandedImage,
                           valores);
        case TaskField::Checked:
            return cambiar(tree, id, &TaskNode::checked, &TaskTree::setChecked, valores);
        case TaskField::Expanded:
            return cambiar(tree, id, &TaskNode::expanded, &TaskTree::setExpanded, valores);
    }
}

// The value of one field of n, into valores.
void copiarCampo(const TaskNode& n, TaskField f, TaskNode& valores) {
    // Copies only the named field, so a merged record keeps the values it already held for its
    // other fields.
    switch (f) {
        case TaskField::Text:
            valores.text = n.text;
            break;
        case TaskField::Tag:
            valores.tag = n.tag;
            break;
        case TaskField::Image:
            valores.image = n.image;
            break;
        case TaskField::SelectedImage:
            valores.selectedImage = n.selectedImage;
            break;
        case TaskField::ExpandedImage:
            valores.expandedImage = n.expandedImage;
            break;
        case TaskField::Checked:
            valores.checked = n.checked;
            break;
        case TaskField::Expanded:
            valores.expanded = n.expanded;
            break;
    }
}

// The order in which field bits are visited when a record is applied or merged.
constexpr TaskField kCampos[] = {
    TaskField::Text,          TaskField::Tag,     TaskField::Image,   TaskField::SelectedImage,
    TaskField::ExpandedImage, TaskField::Checked, TaskField::Expanded};

}  // namespace

// --- scopes ----------------------------------------------------------------------

Historial::Paso::Paso(Historial& historial, TipoPaso tipo, std::string nombre, bool juntar)
    : h_(historial) {
    // A nested Paso only raises the nesting level; its type, name and juntar are ignored, so the
    // outermost step names the action.
    h_.abrir(tipo, std::move(nombre), juntar);
}

// Closing in the destructor ends the step on every exit from its scope, exceptions included.
Historial::Paso::~Paso() {
    h_.cerrar();
}

Historial::FueraDelHistorial::FueraDelHistorial(Historial& historial) : h_(historial) {
    // A counter rather than a flag, so these scopes can nest; registrando() is false while any of
    // them is open.
    ++h_.fuera_;
}

Historial::FueraDelHistorial::~FueraDelHistorial() {
    --h_.fuera_;
}

// --- the history -------------------------------------------------------------------

Historial::Historial(TaskTree& tree, std::size_t pasosMaximos, std::size_t memoriaMaxima)
    : tree_(tree),
      pasosMaximos_(std::max<std::size_t>(pasosMaximos, 1)),
      memoriaMaxima_(memoriaMaxima) {
    // pasosMaximos_ was raised to at least 1 above, so a bound of 0 still keeps the newest step.
    tree_.addObserver(this);
}

Historial::~Historial() {
    // Detaching here stops the tree from calling back into a destroyed history.
    tree_.removeObserver(this);
}

std::optional<InfoPaso> Historial::aDeshacer() const {
    // puedeDeshacer is false while a step is open, so nothing is offered mid-action.
    if (!puedeDeshacer())
        return std::nullopt;
    return deshacer_.back().info;
}

std::optional<InfoPaso> Historial::aRehacer() const {
    if (!puedeRehacer())
        return std::nullopt;
    return rehacer_.back().info;
}

// Only finished steps are dropped; an open step and its nesting level are left as they are.
void Historial::olvidar() {
    deshacer_.clear();
    rehacer_.clear();
    bytes_ = 0;
    juntarAbierto_ = false;
}

void Historial::abrir(TipoPaso tipo, std::string nombre, bool juntar) {
    // Only the outermost open resets actual_; for example, a Paso(Nueva) inside a
    // Paso(Importacion) leaves one Importacion step.
    if (nivel_++ > 0)
        return;
    actual_ = PasoGuardado{InfoPaso{tipo, std::move(nombre)}, juntar, {}, 0};
    reiniciado_ = false;
    nuevos_.clear();
}

void Historial::cerrar() {
    // A close with no open step is ignored, and inner closes only lower the level; clearing
    // reiniciado_ and nuevos_ lets the next step record again.
    if (nivel_ == 0 || --nivel_ > 0)
        return;
    reiniciado_ = false;
    nuevos_.clear();
    PasoGuardado paso = std::move(actual_);
    actual_ = {};
    // A step that recorded nothing is dropped here, before it can cut off the redo list.
    if (paso.registros.empty())
        return;
    // The name is taken when the step ends, so after a rename it is the new name.
    if (paso.info.nombre.empty())
        paso.info.nombre = nombreDe(paso.registros.front());
    guardarPaso(std::move(paso));
}

void Historial::guardarPaso(PasoGuardado&& paso) {
    // A new change cuts off what could be redone.
    for (const PasoGuardado& p : rehacer_)
        bytes_ -= p.bytes;
    rehacer_.clear();
    PasoGuardado* anterior = deshacer_.empty() ? nullptr : &deshacer_.back();
    // Joining needs both steps to ask for it, no break since the last one, the same kind, and the
    // same first entry; typing "a" then "b" into one name gives one Nombre step.
    const bool junta = paso.juntar && juntarAbierto_ && anterior && anterior->juntar &&
                       anterior->info.tipo == paso.info.tipo &&
                       anterior->registros.front().clave == paso.registros.front().clave;
    // A step without juntar breaks the chain, so the step after it cannot join across it.
    juntarAbierto_ = paso.juntar;
    if (!junta) {
        bytes_ += paso.bytes;
        deshacer_.push_back(std::move(paso));
        recortar();
        return;
    }
    // The joined step is named as the entry is named now.
    anterior->info.nombre = std::move(paso.info.nombre);
    // A field record for the same entry as the last one is merged into it; any other record is
    // appended.
    for (Registro& r : paso.registros) {
        Registro& ultimo = anterior->registros.back();
        if (r.tipo == Registro::Tipo::Campos && ultimo.tipo == Registro::Tipo::Campos &&
            ultimo.clave == r.clave) {
            // The older value of a field is the one to go back to.
            for (TaskField f : kCampos)
                if ((r.campos & bit(f)) && !(ultimo.campos & bit(f))) {
                    copiarCampo(r.valores, f, ultimo.valores);
                    ultimo.campos |= bit(f);
                }
            // The record is measured again because merging may have added strings; the difference
            // goes to both the step's total and bytes_.
            const std::size_t antes = ultimo.bytes;
            ultimo.bytes = medir(ultimo);
            anterior->bytes += ultimo.bytes - antes;
            bytes_ += ultimo.bytes - antes;
            continue;
        }
        anterior->bytes += r.bytes;
        bytes_ += r.bytes;
        anterior->registros.push_back(std::move(r));
    }
    recortar();
}

// The oldest steps go while there are more than the bound allows, or while
// they take more memory than it allows, the farthest from the tree as it
// stands first; the step just done, undone or redone always stays.
void Historial::recortar(bool recienEnRehacer) {
    // The step-count bound is applied first, then the memory bound, oldest first; for example,
    // with 100 bytes allowed and undo steps of 60, 50 and 40 bytes, only the 60-byte step goes.
    auto quitarPrimero = [this](std::deque<PasoGuardado>& pasos) {
        bytes_ -= pasos.front().bytes;
        pasos.pop_front();
    };
    while (deshacer_.size() > pasosMaximos_)
        quitarPrimero(deshacer_);
    // After an undo, the step just undone sits at the back of rehacer_, so that step is the one
    // protected instead of the newest undo step.
    const std::size_t fijosDeshacer = recienEnRehacer ? 0 : 1;
    const std::size_t fijosRehacer = recienEnRehacer ? 1 : 0;
    while (bytes_ > memoriaMaxima_) {
        if (deshacer_.size() > fijosDeshacer)
            quitarPrimero(deshacer_);
        else if (rehacer_.size() > fijosRehacer)
            quitarPrimero(rehacer_);
        else
            break;
    }
}

std::size_t Historial::medir(const Registro& r) {
    // Counts the record itself, the heap text of its strings, the key vector's slots, and any
    // stored branch; only text and tag are measured among the fields.
    std::size_t n = sizeof(Registro) + textBytes(r.clave) + textBytes(r.padre) +
                    textBytes(r.valores.text) + textBytes(r.valores.tag) +
                    r.claves.capacity() * sizeof(std::string);
    for (const std::string& c : r.claves)
        n += textBytes(c);
    if (r.rama)
        n += r.rama->bytes();
    return n;
}

void Historial::anotar(Registro&& r) {
    // The size is kept on the record so it can later be taken out of bytes_ exactly; it reaches
    // bytes_ only when guardarPaso keeps the step.
    r.bytes = medir(r);
    actual_.bytes += r.bytes;
    actual_.registros.push_back(std::move(r));
}

// A change outside any step is a step of its own, from the tree's "about to"
// to its "done", so that it is named as the entry is named afterwards.
void Historial::abrirSuelto() {
    // The matching "done" callback calls cerrarSuelto to close this step; while it is open,
    // abierto() stops further loose steps from nesting.
    if (!registrando() || abierto())
        return;
    abrir(TipoPaso::Cambio, {}, false);
    suelto_ = true;
}

void Historial::cerrarSuelto() {
    if (suelto_) {
        suelto_ = false;
        cerrar();
    }
}

std::string Historial::nombreDe(const Registro& r) const {
    // A tree replacement names no entry.
    if (r.tipo == Registro::Tipo::Reinicio)
        return {};
    // A removed entry is gone from the tree, so its name comes from the top node of the stored
    // branch.
    if (r.rama && !r.rama->nodos.empty())
        return r.rama->nodos.front().campos.text;
    const NodeId id = tree_.find(r.clave);
    return id == kNoNode ? std::string() : tree_.node(id).text;
}

// --- what the tree tells -------------------------------------------------------------

namespace {
// The root's parent is kNoNode, which gives the empty key that Registro::padre uses for the root.
std::string claveDe(const TaskTree& tree, NodeId id) {
    return id == kNoNode ? std::string() : tree.node(id).key;
}
}  // namespace

void Historial::nodeAboutToBeAdded(NodeId, int) {
    abrirSuelto();
}

void Historial::nodeAdded(NodeId node) {
    if (registrando()) {
        // Recorded after the add, so parent and row are final; nuevos_ lets later field changes to
        // this entry in the same step go unrecorded.
        nuevos_.insert(node);
        Registro r(Registro::Tipo::Presencia);
        r.clave = tree_.node(node).key;
        r.padre = claveDe(tree_, tree_.node(node).parent);
        r.fila = tree_.rowOf(node);
        anotar(std::move(r));
    }
    // This runs whether or not anything was recorded, so a loose step opened by the "about to"
    // callback always closes.
    cerrarSuelto();
}

void Historial::nodeAboutToBeRemoved(NodeId node) {
    abrirSuelto();
    if (!registrando())
        return;
    Registro r(Registro::Tipo::Presencia);
    r.clave = tree_.node(node).key;
    r.padre = claveDe(tree_, tree_.node(node).parent);
    r.fila = tree_.rowOf(node);
    // The whole branch is copied before removal, while it is still in the tree.
    r.rama = copiarRama(tree_, node);
    anotar(std::move(r));
}

void Historial::nodeAboutToBeMoved(NodeId node, NodeId, int) {
    abrirSuelto();
    if (!registrando())
        return;
    // Only the old parent and row are kept; applying the record moves the entry back there.
    Registro r(Registro::Tipo::Traslado);
    r.clave = tree_.node(node).key;
    r.padre = claveDe(tree_, tree_.node(node).parent);
    r.fila = tree_.rowOf(node);
    anotar(std::move(r));
}

void Historial::childrenAboutToBeReordered(NodeId parent) {
    abrirSuelto();
    if (!registrando())
        return;
    // Stores the children's keys in their current order; NodeIds are not kept, since they may
    // differ after entries are removed and added again.
    Registro r(Registro::Tipo::Orden);
    r.clave = tree_.node(parent).key;
    const auto& children = tree_.node(parent).children;
    r.claves.reserve(children.size());
    for (NodeId c : children)
        r.claves.push_back(tree_.node(c).key);
    anotar(std::move(r));
}

void Historial::nodeAboutToChange(NodeId node, TaskField field) {
    abrirSuelto();
    // Fields of an entry added in this step need no record, because undoing the add removes the
    // entry with whatever fields it has.
    if (!registrando() || nuevos_.contains(node))
        return;
    const TaskNode& n = tree_.node(node);
    // The fields one action changes on one entry make one record.
    if (!actual_.registros.empty()) {
        Registro& ultimo = actual_.registros.back();
        if (ultimo.tipo == Registro::Tipo::Campos && ultimo.clave == n.key) {
            // Only the first value of each field in the step is kept, which is the one to go back
            // to; for example, setText then setTag on one entry gives one record with both bits.
            if (!(ultimo.campos & bit(field))) {
                copiarCampo(n, field, ultimo.valores);
                ultimo.campos |= bit(field);
                const std::size_t antes = ultimo.bytes;
                ultimo.bytes = medir(ultimo);
                actual_.bytes += ultimo.bytes - antes;
            }
            return;
        }
    }
    Registro r(Registro::Tipo::Campos);
    r.clave = n.key;
    r.campos = bit(field);
    copiarCampo(n, field, r.valores);
    anotar(std::move(r));
}

void Historial::treeAboutToBeReset() {
    abrirSuelto();
    if (!registrando())
        return;
    Registro r(Registro::Tipo::Reinicio);
    if (!tree_.empty())
        r.rama = copiarRama(tree_, tree_.root());
    anotar(std::move(r));
    // What the step does to the new tree from here on is taken back with it:
    // undoing the step keeps the tree as it is then.
    reiniciado_ = true;
}

// --- undo and redo -------------------------------------------------------------------

void Historial::aplicar(Registro& r) {
    using Tipo = Registro::Tipo;
    switch (r.tipo) {
        case Tipo::Presencia: {
            // A stored branch means the entry was removed; if its parent is gone, the record is
            // left unchanged and nothing is inserted.
            if (r.rama) {
                const NodeId parent = r.padre.empty() ? kNoNode : tree_.find(r.padre);
                if (!r.padre.empty() && parent == kNoNode)
                    return;
                // The branch is dropped only when it was put back, which turns the record into an
                // "added" one for the next apply.
                if (ponerRama(tree_, std::move(*r.rama), parent, r.fila) != kNoNode)
                    r.rama.reset();
                return;
            }
            // With no branch, the entry was added; removing it keeps its branch, parent and row so
            // the next apply restores it.
            const NodeId id = tree_.find(r.clave);
            if (id == kNoNode)
                return;
            r.padre = claveDe(tree_, tree_.node(id).parent);
            r.fila = tree_.rowOf(id);
            r.rama = copiarRama(tree_, id);
            tree_.remove(id);
            return;
        }
        case Tipo::Traslado: {
            const NodeId id = tree_.find(r.clave);
            const NodeId parent = tree_.find(r.padre);
            // The root is never moved; the record takes the old place only when moverA succeeds.
            if (id == kNoNode || parent == kNoNode || id == tree_.root())
                return;
            std::string padre = claveDe(tree_, tree_.node(id).parent);
            const int fila = tree_.rowOf(id);
            if (moverA(tree_, id, parent, r.fila)) {
                r.padre = std::move(padre);
                r.fila = fila;
            }
            return;
        }
        case Tipo::Orden: {
            const NodeId parent = tree_.find(r.clave);
            if (parent == kNoNode)
                return;
            // For example, kept keys [A,B] with children now [B,C,A] give the order [A,B,C], and
            // the record then keeps [B,C,A].
            const std::vector<NodeId> actual = tree_.node(parent).children;
            std::vector<NodeId> orden;
            orden.reserve(actual.size());
            std::unordered_set<NodeId> puestos;
            for (const std::string& c : r.claves) {
                const NodeId id = tree_.find(c);
                // A key is skipped if its entry is gone, now under another parent, or already
                // placed.
                if (id != kNoNode && tree_.node(id).parent == parent && puestos.insert(id).second)
                    orden.push_back(id);
            }
            // Entries the kept order does not name stay after it, in their order.
            for (NodeId id : actual)
                if (!puestos.contains(id))
                    orden.push_back(id);
            std::vector<std::string> claves;
            claves.reserve(actual.size());
            for (NodeId id : actual)
                claves.push_back(tree_.node(id).key);
            tree_.setChildOrder(parent, orden);
            r.claves = std::move(claves);
            return;
        }
        case Tipo::Campos: {
            const NodeId id = tree_.find(r.clave);
            if (id == kNoNode)
                return;
            // Each held field is swapped with the tree's value, so valores ends up with the values
            // the tree had before.
            for (TaskField f : kCampos)
                if (r.campos & bit(f))
                    cambiarCampo(tree_, id, f, r.valores);
            return;
        }
        case Tipo::Reinicio: {
            // The current tree is stored before clearing, so applying again swaps the two trees
            // back.
            std::optional<Rama> actual;
            if (!tree_.empty())
                actual = copiarRama(tree_, tree_.root());
            tree_.clear();
            if (r.rama)
                ponerRama(tree_, std::move(*r.rama), kNoNode, 0);
            r.rama = std::move(actual);
            return;
        }
    }
}

NodeId Historial::foco(const Registro& r) const {
    NodeId id = kNoNode;
    switch (r.tipo) {
        case Registro::Tipo::Presencia:
            // If the entry is gone, its parent is selected instead; when nothing is found, the
            // root is used.
            id = tree_.find(r.clave);
            if (id == kNoNode && !r.padre.empty())
                id = tree_.find(r.padre);
            break;
        case Registro::Tipo::Traslado:
        case Registro::Tipo::Orden:
        case Registro::Tipo::Campos:
            id = tree_.find(r.clave);
            break;
        case Registro::Tipo::Reinicio:
            break;
    }
    return id == kNoNode ? tree_.root() : id;
}

ResultadoPaso Historial::mover(std::deque<PasoGuardado>& desde, std::deque<PasoGuardado>& hacia,
                               bool deshaciendo) {
    // Nothing happens while a step is open or when the list is empty; hecho stays false.
    if (abierto() || desde.empty())
        return {};
    PasoGuardado paso = std::move(desde.back());
    desde.pop_back();
    // aplicando_ stops the tree's callbacks from recording the replayed changes.
    aplicando_ = true;
    if (deshaciendo) {
        // Undo applies the records newest first, so each one meets the tree as it was just after
        // that change.
        for (auto it = paso.registros.rbegin(); it != paso.registros.rend(); ++it)
            aplicar(*it);
    } else {
        for (Registro& r : paso.registros)
            aplicar(r);
    }
    aplicando_ = false;
    // What the records hold changed sides: a removed branch is back in the
    // tree, an added one is kept here now.
    bytes_ -= paso.bytes;
    paso.bytes = 0;
    for (Registro& r : paso.registros) {
        r.bytes = medir(r);
        paso.bytes += r.bytes;
    }
    bytes_ += paso.bytes;
    // The entry to select is found from the first record after the step has been applied.
    ResultadoPaso hecho{true, paso.info, foco(paso.registros.front())};
    hacia.push_back(std::move(paso));
    // A step that follows an undo or redo never joins onto it.
    juntarAbierto_ = false;
    // Passing deshaciendo keeps the step just undone, now in rehacer_, from being trimmed.
    recortar(deshaciendo);
    return hecho;
}

ResultadoPaso Historial::deshacer() {
    // The undone step moves to rehacer_, where the next redo takes it from the back.
    return mover(deshacer_, rehacer_, true);
}

ResultadoPaso Historial::rehacer() {
    // Redo applies records in their recorded order and moves the step back to deshacer_.
    return mover(rehacer_, deshacer_, false);
}

}  // namespace tarvelo
