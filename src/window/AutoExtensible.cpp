/*
 * Works out the main window's collapse and extension as lists of heights in twips, and the changes
 * the title strip's control buttons ask of the window, keeping the flags these share.
 * ExtenderContraer must be followed by terminarExtenderContraer: between the two, flgAnimando_
 * refuses another run, and flgContraido_ has already flipped while flgExtendido_ still holds the
 * old state. The width, minimise and maximise clicks set flgAcomodar_ and update aspecto_, which
 * the caller reads for the button pictures. Each of these returns a plan for the caller to apply
 * and touches no widget.
 */
#include "window/AutoExtensible.h"

#include <algorithm>
#include <limits>

namespace tarvelo::window {

namespace {

// Every height is cast to std::int16_t, so nothing may exceed 32767.
constexpr int kAltoMaximo = std::numeric_limits<std::int16_t>::max();

// About fifty steps whichever way.
int pasoDe(int h) {
    // Integer division: for h = 5000 the step is 100, about fifty steps; under 100 the step is 0.
    return 2 * (h / 100);
}

}  // namespace

AutoExtensible::AutoExtensible(int lngAnchoNormal) : lngAnchoNormal_(lngAnchoNormal) {}

int AutoExtensible::alturaExtendida(int pantallaAlto, int top) {
    return std::clamp(pantallaAlto - top - kMargenInferior, kAltoContraido, kAltoMaximo);
}

std::vector<std::int16_t> AutoExtensible::alturasContraer(int alturaActual) {
    const int h = std::min(alturaActual, kAltoMaximo);
    const int s = pasoDe(h);
    std::vector<std::int16_t> out;
    // A zero step would never leave the loop, so a height under 100 goes straight to the collapsed
    // height.
    if (s > 0)
        for (int v = h; v >= kAltoContraido; v -= s)
            out.push_back(static_cast<std::int16_t>(v));
    // Makes the last height exactly the collapsed one, since the loop stops at the last step not
    // below it; this may repeat that value.
    out.push_back(kAltoContraido);
    return out;
}

std::vector<std::int16_t> AutoExtensible::alturasExtender(int alturaFinal) {
    // Raising the target to at least kAltoContraido keeps the loop's start within its end, so the
    // list is never empty.
    const int h = std::clamp(alturaFinal, kAltoContraido, kAltoMaximo);
    const int s = pasoDe(h);
    std::vector<std::int16_t> out;
    for (int v = kAltoContraido; v <= h; v += s)
        out.push_back(static_cast<std::int16_t>(v));
    return out;
}

std::optional<AnimacionAlto> AutoExtensible::ExtenderContraer(EstadoVentana estado,
                                                              int alturaActual, int pantallaAlto,
                                                              int top) {
    if (estado != EstadoVentana::Normal || flgAnimando_)
        return std::nullopt;
    flgAnimando_ = true;
    flgAcomodar_ = false;
    // The flip happens before the run, so flgExtendido_ keeps the old state until
    // terminarExtenderContraer.
    flgContraido_ = !flgContraido_;
    AnimacionAlto a;
    a.contraer = flgContraido_;
    if (a.contraer) {
        a.alturas = alturasContraer(alturaActual);
    } else {
        // Only the extension needs the final height ahead of time, for the lists' layout.
        const int h = alturaExtendida(pantallaAlto, top);
        a.acomodarAlto = h;
        a.alturas = alturasExtender(h);
    }
    return a;
}

void AutoExtensible::terminarExtenderContraer() {
    // Guards against a call with no run started, which would otherwise flip flgExtendido_.
    if (!flgAnimando_)
        return;
    flgExtendido_ = !flgContraido_;
    flgAcomodar_ = true;
    flgAnimando_ = false;
}

std::optional<CambioVentana> AutoExtensible::clicAncho(EstadoVentana estado, int left,
                                                       int pantallaAncho) {
    if (estado == EstadoVentana::Maximizada)
        return std::nullopt;
    flgAnchoTotal_ = !flgAnchoTotal_;
    flgAcomodar_ = true;
    CambioVentana c;
    if (flgAnchoTotal_) {
        // Kept so that leaving full width puts the window back where it was.
        lngLeftPrevio_ = left;
        aspecto_.controles = PicControles::MI;
        aspecto_.ancho = PicAncho::WidthMin;
        c.ancho = pantallaAncho;
        c.left = 0;
    } else {
        aspecto_.controles = PicControles::MD;
        aspecto_.ancho = PicAncho::WidthMax;
        c.ancho = lngAnchoNormal_;
        c.left = lngLeftPrevio_;
    }
    return c;
}

CambioVentana AutoExtensible::clicMinimizar() {
    flgAcomodar_ = true;
    CambioVentana c;
    c.estado = EstadoVentana::Minimizada;
    return c;
}

CambioVentana AutoExtensible::clicMaximizarRestaurar(EstadoVentana estado, int anchoNormalActual,
                                                     int pantallaAncho) {
    flgAcomodar_ = true;
    CambioVentana c;
    if (estado == EstadoVentana::Maximizada) {
        // Restored, the window is topmost again.
        c.encima = true;
        c.estado = EstadoVentana::Normal;
        // A normal width equal to the screen's means full width, which picks the full-width
        // pictures.
        const bool total = anchoNormalActual == pantallaAncho;
        aspecto_.controles = total ? PicControles::MI : PicControles::MD;
        aspecto_.ancho = total ? PicAncho::WidthMin : PicAncho::WidthMax;
        aspecto_.control0Visible = true;
        aspecto_.maxRest = PicMaxRest::Maximizar;
    } else {
        c.encima = false;
        c.estado = EstadoVentana::Maximizada;
        aspecto_.controles = PicControles::R;
        aspecto_.maxRest = PicMaxRest::Restaurar;
        aspecto_.control0Visible = false;
    }
    return c;
}

}  // namespace tarvelo::window
