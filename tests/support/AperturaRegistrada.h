#pragma once

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "browser/AperturaPaginas.h"

// The page launcher of a widget test: the addresses the windows accept are
// recorded with their window-state digit instead of reaching a browser, and
// the pause between pages is short.
namespace tarvelo::test {

class AperturaRegistrada : public AperturaPaginas {
  public:
    AperturaRegistrada(const Ejecucion& run, Dialogos& dialogos) : AperturaPaginas(run, dialogos) {
        setPausaMs(20);
    }

    std::vector<std::pair<QString, int>> lanzadas;
    // Told of each launch as well, when set.
    std::function<void(const QString& direccion, int digito)> alLanzar;

  protected:
    void lanzar(const std::string& direccion, int digito) override {
        lanzadas.emplace_back(QString::fromStdString(direccion), digito);
        if (alLanzar)
            alLanzar(lanzadas.back().first, digito);
    }
};

}  // namespace tarvelo::test
