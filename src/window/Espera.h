#pragma once

// A pause that lets the windows paint but takes no input from the user, for
// the moment a browser needs to come up between two opened pages.
namespace tarvelo {

void EsperarSinEntrada(int ms);

}  // namespace tarvelo
