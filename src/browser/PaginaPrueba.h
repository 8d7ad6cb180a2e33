#pragma once

#include <filesystem>

#include "browser/Tera.h"

// The throw-away page that the browser is made to show while it is detected:
// entry 17 of the store, whose title begins with "KRB - Tvl - Test".
namespace tarvelo::browser {

inline constexpr int kEntradaPaginaPrueba = 17;
// Start-up gives up on the test page after this many failed writes (a missing
// store fails every time).
inline constexpr int kIntentosPaginaPrueba = 3;

// <data directory>/Tra/Krb_Test.html
std::filesystem::path rutaPaginaPrueba(const std::filesystem::path& dataDir);

// Deletes an existing file at path, then writes entry 17 of the store there
// with nothing before or after it. False when the store or its entry is
// missing or the file cannot be written.
bool CrearPaginaPrueba(const std::filesystem::path& path,
                       const std::filesystem::path& store = rutaTera());

// CrearPaginaPrueba until it succeeds, at most kIntentosPaginaPrueba times
// with a short pause between tries.
bool CrearPaginaPruebaConReintentos(const std::filesystem::path& path,
                                    const std::filesystem::path& store = rutaTera());

// Removes the test page when it exists; false when it is still there.
bool BorrarPaginaPrueba(const std::filesystem::path& path);

}  // namespace tarvelo::browser
