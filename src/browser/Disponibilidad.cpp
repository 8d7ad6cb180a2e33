/*
 * Decides which window commands the current desktop can carry out and explains the rest in the
 * user's language. A command maps to the abilities it needs (requisitos); motivoNoDisponible asks
 * the window system for the first one missing and builds its reason, and marcarDisponibilidad
 * disables the control while keeping the translated tip in object properties, so later calls
 * replace the reason instead of piling reasons up. avisoCapacidades lists every missing ability
 * once, for the start-up notice.
 */
#include "browser/Disponibilidad.h"

#include <QAction>
#include <QWidget>

#include "lang/Textos.h"

namespace tarvelo {

namespace {

using platform::Capability;
using platform::Missing;

// The message naming what the ability does (226 to 237, in the order of
// platform::Capability).
int mensajeCapacidad(Capability c) {
    // For example, the enum's third ability, with value 2, gives message 228.
    return 226 + static_cast<int>(c);
}

int mensajeFalta(Missing m) {
    switch (m) {
        case Missing::Ignored:
            return 238;
        case Missing::NeedsIpc:
            return 239;
        case Missing::NotOffered:
        case Missing::None:
            break;
    }
    // NotOffered, None and any other value share the general message 240.
    return 240;
}

QString escritorio(const Idioma& idioma, platform::WindowSystem& ws) {
    const std::string nombre = ws.desktop();
    // Message 244 is used when the desktop gives no name.
    return nombre.empty() ? Textos(idioma).campoMensaje(244, 0) : QString::fromStdString(nombre);
}

QString razon(const Idioma& idioma, platform::WindowSystem& ws, Missing m) {
    return Textos(idioma)
        .campoMensaje(mensajeFalta(m), 0)
        .replace(QLatin1String("%1"), escritorio(idioma, ws));
}

constexpr const char* kTipBase = "tarveloTipBase";
constexpr const char* kTipMotivo = "tarveloTipMotivo";

// The tip as translated, without a reason added before.
QString tipBase(QObject* o, const QString& tip) {
    const QString motivo = o->property(kTipMotivo).toString();
    // A tip ending in the recorded reason is the one this code set before, so the stored base is
    // used; otherwise the tip is new, for example after a language switch, and becomes the base.
    if (!motivo.isEmpty() && tip.endsWith(motivo))
        return o->property(kTipBase).toString();
    return tip;
}

QString tipCon(QObject* o, const QString& tip, const QString& motivo) {
    const QString base = tipBase(o, tip);
    if (motivo.isEmpty()) {
        o->setProperty(kTipMotivo, QVariant());
        return base;
    }
    // Tip "Close" with reason "R" stores base "Close" and reason "\nR" and gives "Close\nR"; a
    // later call with an empty reason finds "\nR" at the end and returns "Close".
    const QString anadido = (base.isEmpty() ? QString() : QStringLiteral("\n")) + motivo;
    o->setProperty(kTipBase, base);
    o->setProperty(kTipMotivo, anadido);
    return base + anadido;
}

}  // namespace

std::optional<ComandoVentana> comandoDeClave(std::string_view clave) {
    static constexpr std::pair<std::string_view, ComandoVentana> kClaves[] = {
        {"Minimizar", ComandoVentana::Minimizar}, {"Maximizar", ComandoVentana::Maximizar},
        {"Restaurar", ComandoVentana::Restaurar}, {"Ocultar", ComandoVentana::Ocultar},
        {"Mostrar", ComandoVentana::Mostrar},     {"Cerrar", ComandoVentana::Cerrar}};
    // Keys match exactly and with case; any other text yields nothing.
    for (const auto& [k, c] : kClaves)
        if (k == clave)
            return c;
    return std::nullopt;
}

std::optional<ComandoVentana> comandoDeIconoMiniTB(int indice) {
    switch (indice) {
        case 2:
            return ComandoVentana::JyC;
        case 3:
        // Both cycling icons need only the ability to bring a window forward.
        case 4:
            return ComandoVentana::AlFrente;
        case 5:
            return ComandoVentana::Minimizar;
        case 6:
            return ComandoVentana::Maximizar;
        case 7:
            return ComandoVentana::Restaurar;
        case 8:
            return ComandoVentana::Ocultar;
        case 9:
            return ComandoVentana::Cerrar;
        default:
            return std::nullopt;
    }
}

std::vector<Capability> requisitos(ComandoVentana comando) {
    switch (comando) {
        case ComandoVentana::Minimizar:
            return {Capability::Minimise};
        case ComandoVentana::Maximizar:
            return {Capability::Maximise};
        case ComandoVentana::Restaurar:
            return {Capability::Restore};
        case ComandoVentana::Ocultar:
            return {Capability::Hide};
        case ComandoVentana::Mostrar:
            return {Capability::Show};
        case ComandoVentana::Cerrar:
            return {Capability::Close};
        case ComandoVentana::AlFrente:
            return {Capability::Front};
        case ComandoVentana::JyC:
            // Everything hidden, Tarvelo included, comes back only by the key.
            return {Capability::Hide, Capability::Show, Capability::RevealKey};
    }
    return {};
}

QString motivoNoDisponible(const Idioma& idioma, platform::WindowSystem* ws,
                           ComandoVentana comando) {
    if (!ws)
        return {};
    const platform::Capabilities c = ws->capabilities();
    for (Capability k : requisitos(comando)) {
        // Abilities are checked in the order of requisitos, and the first one missing gives the
        // reason: JyC on a desktop that can hide but cannot show is explained by Show.
        if (c.can(k))
            continue;
        return Textos(idioma).campoMensaje(241, 0).replace(QLatin1String("%1"),
                                                           razon(idioma, *ws, c.why(k)));
    }
    return {};
}

namespace {

// A QAction or a QWidget: both have an enabled state and a tip.
template <typename Control>
void marcar(Control* c, const QString& motivo) {
    if (!c)
        return;
    // An empty reason enables the control and takes any earlier reason off its tip.
    c->setEnabled(motivo.isEmpty());
    c->setToolTip(tipCon(c, c->toolTip(), motivo));
}

}  // namespace

void marcarDisponibilidad(QAction* accion, const QString& motivo) {
    marcar(accion, motivo);
}

void marcarDisponibilidad(QWidget* control, const QString& motivo) {
    marcar(control, motivo);
}

QString avisoCapacidades(const Idioma& idioma, platform::WindowSystem& ws) {
    const platform::Capabilities c = ws.capabilities();
    const Textos t(idioma);
    QStringList lineas;
    // One bullet per missing ability, in the order of platform::kCapabilities.
    for (Capability k : platform::kCapabilities)
        if (!c.can(k))
            lineas << QStringLiteral("• ") + t.campoMensaje(mensajeCapacidad(k), 0) +
                          QStringLiteral(": ") + razon(idioma, ws, c.why(k));
    // Hiding done by minimising gets its own bullet, even when no ability is missing.
    if (c.hide == platform::HideMethod::Minimise)
        lineas << QStringLiteral("• ") + t.campoMensaje(243, 0);
    if (lineas.isEmpty())
        return {};
    // The bullets are framed by a heading naming the desktop and a closing message, with a blank
    // line between the parts.
    return t.campoMensaje(225, 0).replace(QLatin1String("%1"), escritorio(idioma, ws)) +
           QStringLiteral("\n\n") + lineas.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
           t.campoMensaje(242, 0);
}

}  // namespace tarvelo
