#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "window/LayoutPpal.h"

// The auto-extending main window's state: the collapse and extension with
// their height sequences, and the control buttons of the title strip (width
// toggle, minimise, maximise or restore). The window runs the plans this
// returns on its widgets.
namespace tarvelo::window {

// One run of ExtenderContraer, to be played with no pause between heights.
struct AnimacionAlto {
    bool contraer = false;
    // Extending lays the lists out for the final height first.
    std::optional<int> acomodarAlto;
    std::vector<std::int16_t> alturas;
};

// Pictures of the control-button strip and its highlights.
enum class PicControles { MD, MI, R };  // normal width, full width, maximised
enum class PicAncho { WidthMax, WidthMin };
enum class PicMaxRest { Maximizar, Restaurar };

struct AspectoBotones {
    PicControles controles = PicControles::MD;
    PicAncho ancho = PicAncho::WidthMax;         // imgControls(0)
    PicMaxRest maxRest = PicMaxRest::Maximizar;  // imgControls(2), picture and tooltip
    bool control0Visible = true;

    bool operator==(const AspectoBotones&) const = default;
};

// What a control button asks of the window. Apply the width before the left.
struct CambioVentana {
    std::optional<EstadoVentana> estado;
    std::optional<int> ancho;
    std::optional<int> left;
    std::optional<bool> encima;  // PonerEncima: topmost on or off

    bool operator==(const CambioVentana&) const = default;
};

class AutoExtensible {
  public:
    // The state the main window's load leaves.
    explicit AutoExtensible(int lngAnchoNormal);

    // Height of the extended window: down to 500 twips above the screen's
    // bottom, never below the strip, and within 16 bits.
    static int alturaExtendida(int pantallaAlto, int top);
    static std::vector<std::int16_t> alturasContraer(int alturaActual);
    static std::vector<std::int16_t> alturasExtender(int alturaFinal);

    // ExtenderContraer, first half: nothing unless the window is normal and no
    // run is going on; otherwise flips flgContraido and gives the plan.
    // Clicks on control buttons 1 to 3 are ignored until terminar().
    std::optional<AnimacionAlto> ExtenderContraer(EstadoVentana estado, int alturaActual,
                                                  int pantallaAlto, int top);
    // Second half, after the last height: trvTareas back at its top, the
    // buttons enabled, the resize handler working again.
    void terminarExtenderContraer();

    // Control button 0: full screen width and back; refused while maximised.
    std::optional<CambioVentana> clicAncho(EstadoVentana estado, int left, int pantallaAncho);
    // Control button 1: minimise (the window hides the other windows itself).
    CambioVentana clicMinimizar();
    // Control button 2: maximise, or restore a maximised window. The width is
    // the one the window has in the normal state.
    CambioVentana clicMaximizarRestaurar(EstadoVentana estado, int anchoNormalActual,
                                         int pantallaAncho);

    bool flgExtendido() const { return flgExtendido_; }
    bool flgContraido() const { return flgContraido_; }
    bool flgAnimando() const { return flgAnimando_; }
    bool flgAcomodar() const { return flgAcomodar_; }
    bool flgAnchoTotal() const { return flgAnchoTotal_; }
    int lngLeftPrevio() const { return lngLeftPrevio_; }
    int lngAnchoNormal() const { return lngAnchoNormal_; }
    const AspectoBotones& aspecto() const { return aspecto_; }
    bool botonesHabilitados() const { return !flgAnimando_; }

  private:
    bool flgExtendido_ = true;
    bool flgContraido_ = false;
    bool flgAnimando_ = false;
    bool flgAcomodar_ = false;
    bool flgAnchoTotal_ = false;
    int lngLeftPrevio_ = 0;
    int lngAnchoNormal_;
    AspectoBotones aspecto_;
};

}  // namespace tarvelo::window
