#pragma once

#include <QString>

namespace tarvelo {

// major.minor.revision of the program ("1.0.0").
inline QString versionPrograma() {
    return QStringLiteral(TARVELO_VERSION);
}

}  // namespace tarvelo
