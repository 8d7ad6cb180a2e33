/*
 * Builds the closing notice: a fixed-size pale-yellow tool window with a wait cursor, a title
 * picture with a white bold caption over it, a green message, and a red error label. The error
 * label starts empty and is filled through errores(). Captions come from TraducirForm; the window
 * is then centred on the primary screen and raised.
 */
#include "app/frmMsgCierre.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "lang/TraducirForm.h"
#include "window/DialogChrome.h"
#include "window/ImagenSvg.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

// The transparent background lets the pale yellow window, or the title picture, show behind the
// coloured bold text.
QLabel* etiqueta(QWidget* parent, const char* name, const char* captionId, QRect t,
                 const QString& color) {
    auto* l = new QLabel(QString::fromLatin1(captionId), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(twips::aPixeles(t.x(), t.y(), t.width(), t.height()));
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color));
    l->setWordWrap(true);
    return l;
}

}  // namespace

frmMsgCierre::frmMsgCierre(const Ejecucion& run, QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("frmMsgCierre"));
    setWindowTitle(QStringLiteral("0501"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    setPalette(pal);
    setCursor(Qt::WaitCursor);
    setFixedSize(twips::aPixeles(QSize(4245, 1470)));

    imgTitulo = new ImagenSvg(QStringLiteral(":/app/titulo.svg"), this);
    imgTitulo->setObjectName(QStringLiteral("imgTitulo"));
    // The picture is 120 twips wider than the window, which clips whatever lies past its edge.
    imgTitulo->setGeometry(twips::aPixeles(0, 0, 4245 + 120, 270));
    // Created after the picture, so this caption is stacked above it.
    lblTitulol =
        etiqueta(this, "lblTitulol", "0501", QRect(60, 30, 4100, 195), QStringLiteral("white"));
    lblMsgCierre = etiqueta(this, "lblMsgCierre", "0500", QRect(120, 420, 4005, 450),
                            QStringLiteral("#006400"));
    lblMsgCierre->setAlignment(Qt::AlignCenter);
    lblError = new QLabel(this);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setGeometry(twips::aPixeles(120, 900, 4005, 500));
    QFont f = lblError->font();
    f.setBold(true);
    lblError->setFont(f);
    lblError->setStyleSheet(QStringLiteral("color: #8b0000; background: transparent;"));
    lblError->setAlignment(Qt::AlignCenter);
    lblError->setWordWrap(true);

    // The load.
    TraducirForm(this, run);
    QuitarMarco(this);
    DeshabilitarMenuSistema(this);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
    raise();
}

}  // namespace tarvelo
