#pragma once

namespace tarvelo::browser {

// Told about the rebuilds of the list, so a view can suspend drawing while
// the rows are replaced and keep the selected row in sight afterwards.
class ListaVentanasObserver {
  public:
    virtual ~ListaVentanasObserver() = default;
    virtual void filasAntesDeReemplazar() = 0;
    virtual void filasReemplazadas() = 0;
    virtual void mostrarFila(int fila) = 0;
};

}  // namespace tarvelo::browser
