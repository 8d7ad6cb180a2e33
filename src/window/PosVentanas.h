#pragma once

#include <array>

namespace tarvelo {

// Top and left, in twips, of the five windows that remember their place.
struct PosVentana {
    int top = 0;
    int left = 0;
};
enum PosVentanaIndex : int {
    POS_PPAL = 0,
    POS_DETALLES = 1,
    POS_EXE = 2,
    POS_CONFIG = 3,
    POS_BUSCAR = 4
};
using PosVentanas = std::array<PosVentana, 5>;

}  // namespace tarvelo
