/*
 * Creates, rewrites and deletes the test page file. Creating it first deletes any old file, takes
 * the entry from the store, makes the parent folder and then writes the whole page atomically. The
 * retrying wrapper repeats that same sequence, with pauses between tries.
 */
#include "browser/PaginaPrueba.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "common/SafeFile.h"

namespace fs = std::filesystem;

namespace tarvelo::browser {

fs::path rutaPaginaPrueba(const fs::path& dataDir) {
    return dataDir / "Tra" / "Krb_Test.html";
}

bool CrearPaginaPrueba(const fs::path& path, const fs::path& store) {
    if (!BorrarPaginaPrueba(path))
        return false;
    const auto page = CadenaTera(kEntradaPaginaPrueba, store);
    if (!page)
        return false;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return saveFileAtomically(path, *page).ok;
}

bool CrearPaginaPruebaConReintentos(const fs::path& path, const fs::path& store) {
    for (int i = 0; i < kIntentosPaginaPrueba; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (CrearPaginaPrueba(path, store))
            return true;
    }
    return false;
}

bool BorrarPaginaPrueba(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    // symlink_status is used instead of status, so a dangling link left at path still counts as
    // present and makes the delete report false.
    return !fs::exists(fs::symlink_status(path, ec));
}

}  // namespace tarvelo::browser
