/*
 * Holds the options dialog: two panels of radio-button groups, one per option of Cfg.mwl, under a
 * tab bar. mostrar keeps one window open at a time; on first creation it builds the controls and
 * then loads the dictionary's values into them. The grupos table and settings::kOptionGroups share
 * an order, so group g's QButtonGroup, whose button ids are option values, maps straight to index
 * g of the arrays that seleccion, seleccionar and ReconstruirCfg exchange. Aceptar writes the
 * selection and closes the window; Cancel and Escape close it without writing.
 */
#include "settings/frmConfig.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include <algorithm>
#include <vector>

#include "lang/Textos.h"
#include "lang/TraducirForm.h"
#include "window/DialogChrome.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

// The QPointer becomes null when the window is deleted on close, so the next mostrar builds a
// fresh one.
QPointer<frmConfig>& ventanaAbierta() {
    static QPointer<frmConfig> w;
    return w;
}

// One group of the dialog: its frame and label, and its buttons in the
// window's control order, each with its index (the option's value) and
// caption id.
struct Boton {
    int indice;
    const char* caption;
};
struct Grupo {
    const char* marco;
    const char* etiqueta;
    const char* captionEtiqueta;
    std::vector<Boton> botones;
};

// In the order of settings::kOptionGroups, which is the order of the file.
const std::array<Grupo, settings::kOptionGroups.size()>& grupos() {
    // Buttons are listed in control order, not index order: the third group shows indexes 1, 0, 2.
    // Each group holds a button of index 0, which seleccionar relies on.
    static const std::array<Grupo, settings::kOptionGroups.size()> g{{
        {"fraPag(0)", "lblIniP", "0306", {{0, "0308"}, {1, "0309"}}},
        {"fraPag(1)", "lblFinP", "0303", {{1, "0309"}, {0, "0308"}}},
        {"fraPag(2)", "lblFinHP", "0302", {{1, "0311"}, {0, "0310"}, {2, "0312"}}},
        {"fraPag(3)",
         "lblHP",
         "0304",
         {{1, "0314"}, {2, "0315"}, {0, "0313"}, {3, "0316"}, {4, "0320"}}},
        {"fraExe(0)", "lblJyCE", "0307", {{0, "0308"}, {1, "0309"}}},
        {"fraExe(1)", "lblFinE", "0301", {{1, "0309"}, {0, "0308"}}},
        {"fraExe(2)", "lblIniE", "0305", {{0, "0308"}, {1, "0309"}}},
    }};
    return g;
}

// The groups of each panel: the pages panel holds the first four.
constexpr std::size_t kGruposPaginas = 4;

// The window's height in twips: taller than the 5250 of its first design, so
// that the seven groups fit in the fonts of a Linux desktop.
constexpr int kAlto = 6300;

}  // namespace

frmConfig::frmConfig(Ejecucion& run, Dialogos& dialogos, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(run), dialogos_(dialogos) {
    setObjectName(QStringLiteral("frmConfig"));
    // Closing deletes the window, so each opening after a close starts from the stored options.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("0319"));
    resize(twips::aPixeles(QSize(4980, kAlto)));
    crearControles();
}

frmConfig::~frmConfig() = default;

frmConfig* frmConfig::mostrar(Ejecucion& run, Dialogos& dialogos, QWidget* parent) {
    QPointer<frmConfig>& w = ventanaAbierta();
    if (!w) {
        // cargar runs only for a new window; showing one already open keeps its unsaved choices.
        w = new frmConfig(run, dialogos, parent);
        w->cargar();
    }
    w->show();
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    return w;
}

// Every control in the window's control order: this order is the order of
// the groups, and so of the lines of Cfg.mwl.
void frmConfig::crearControles() {
    chrome_ = DialogChrome::crear(
        this, DialogChrome::Opciones{POS_CONFIG, true, true, {30, 30}, &run_.posVentanas});
    // The panel is 4830 twips high, 1470 less than the window, leaving room for the tabs above and
    // the buttons below.
    const QRect panel = twips::aPixeles(120, 780, 4740, kAlto - 1470);
    // g carries on from the first panel into the second: panel 0 gets groups 0 to 3, panel 1
    // groups 4 to 6.
    std::size_t g = 0;
    for (int p = 0; p < 2; ++p) {
        auto* pic = new QWidget(this);
        pic->setObjectName(QStringLiteral("picConfig(%1)").arg(p + 1));
        pic->setGeometry(panel);
        picConfig_[std::size_t(p)] = pic;
        // Laid out by Qt: the captions' lengths and the desktop's font decide.
        auto* columna = new QVBoxLayout(pic);
        columna->setContentsMargins(4, 4, 4, 4);
        columna->setSpacing(2);
        auto* res = new QPushButton(QStringLiteral("0300"), pic);
        res->setObjectName(QStringLiteral("cmdRes(%1)").arg(p));
        connect(res, &QPushButton::clicked, this, [this, p] { Restaurar(p); });
        const std::size_t hasta = p == 0 ? kGruposPaginas : grupos().size();
        for (; g < hasta; ++g) {
            const Grupo& d = grupos()[g];
            auto* lbl = new QLabel(QLatin1String(d.captionEtiqueta), pic);
            lbl->setObjectName(QLatin1String(d.etiqueta));
            lbl->setWordWrap(true);
            auto* fra = new QFrame(pic);
            fra->setObjectName(QLatin1String(d.marco));
            fra->setFrameShape(QFrame::NoFrame);
            // Groups of three or more buttons stack them; two-button groups put them side by side,
            // pushed left by a stretch.
            QBoxLayout* filas = d.botones.size() > 2
                                    ? static_cast<QBoxLayout*>(new QVBoxLayout(fra))
                                    : new QHBoxLayout(fra);
            filas->setContentsMargins(16, 0, 0, 4);
            filas->setSpacing(0);
            auto* grupo = new QButtonGroup(this);
            grupo->setExclusive(true);
            for (const Boton& b : d.botones) {
                auto* opt = new QRadioButton(QLatin1String(b.caption), fra);
                // The name joins the option key and the value, as in "optFinHPag(2)".
                opt->setObjectName(QStringLiteral("%1(%2)")
                                       .arg(QLatin1String(settings::kOptionGroups[g].key))
                                       .arg(b.indice));
                filas->addWidget(opt);
                // The button's id is its option value, so checkedId gives the value whatever the
                // control order.
                grupo->addButton(opt, b.indice);
            }
            if (d.botones.size() <= 2)
                filas->addStretch();
            columna->addWidget(lbl);
            columna->addWidget(fra);
            grupos_[g] = grupo;
        }
        columna->addStretch();
        columna->addWidget(res, 0, Qt::AlignRight);
    }

    cmdCancelar_ = new QPushButton(QStringLiteral("0259"), this);
    cmdCancelar_->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar_->setGeometry(twips::aPixeles(3600, kAlto - 570, 1150, 390));
    connect(cmdCancelar_, &QPushButton::clicked, this, &QWidget::close);
    cmdAceptar_ = new QPushButton(QStringLiteral("0258"), this);
    cmdAceptar_->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar_->setDefault(true);
    cmdAceptar_->setGeometry(twips::aPixeles(2340, kAlto - 570, 1150, 390));
    connect(cmdAceptar_, &QPushButton::clicked, this, &frmConfig::Aceptar);

    tbsConfig_ = new QTabBar(this);
    tbsConfig_->setObjectName(QStringLiteral("tbsConfig"));
    tbsConfig_->addTab(QStringLiteral("0317"));
    tbsConfig_->addTab(QStringLiteral("0318"));
    tbsConfig_->setGeometry(twips::aPixeles(120, 420, 4740, 360));
    connect(tbsConfig_, &QTabBar::currentChanged, this, &frmConfig::mostrarPanel);
}

void frmConfig::cargar() {
    TraducirForm(this, run_);
    seleccionar(settings::selectedIndexes(run_.dicOpciones));
    tbsConfig_->setCurrentIndex(0);
    mostrarPanel(0);
    chrome_->cargar();
}

void frmConfig::mostrarPanel(int indice) {
    for (std::size_t p = 0; p < picConfig_.size(); ++p)
        picConfig_[p]->setVisible(int(p) == indice);
    // currentChanged can report -1; the clamp keeps the raised panel at index 0 or 1.
    picConfig_[std::size_t(std::clamp(indice, 0, 1))]->raise();
}

std::array<int, settings::kOptionGroups.size()> frmConfig::seleccion() const {
    std::array<int, settings::kOptionGroups.size()> r{};
    for (std::size_t g = 0; g < grupos_.size(); ++g)
        r[g] = std::max(0, grupos_[g]->checkedId());
    return r;
}

void frmConfig::seleccionar(const std::array<int, settings::kOptionGroups.size()>& indices) {
    for (std::size_t g = 0; g < grupos_.size(); ++g) {
        QAbstractButton* b = grupos_[g]->button(indices[g]);
        // An index the group has no button for, such as a value out of range, selects index 0.
        if (!b)
            b = grupos_[g]->button(0);
        b->setChecked(true);
    }
}

void frmConfig::Restaurar(int panel) {
    // Starts from the shown selection, so the other panel's choices are kept; for panel 1 only
    // groups 4 to 6 take their defaults, 1, 1 and 1.
    std::array<int, settings::kOptionGroups.size()> indices = seleccion();
    const auto defaults = settings::defaultIndexes();
    const std::size_t desde = panel == 0 ? 0 : kGruposPaginas;
    const std::size_t hasta = panel == 0 ? kGruposPaginas : grupos_.size();
    for (std::size_t g = desde; g < hasta; ++g)
        indices[g] = defaults[g];
    seleccionar(indices);
}

void frmConfig::Aceptar() {
    // run_.dicOpciones takes the selection even when the save fails.
    const SaveResult r = settings::ReconstruirCfg(run_.dataDir, seleccion(), run_.dicOpciones);
    if (!r.ok) {
        // The options hold for this run all the same; the file keeps the old ones.
        const Textos t(run_);
        dialogos_.critico(this,
                          t.campoMensaje(110, 0) + QStringLiteral("\nCfg.mwl: ") +
                              QString::fromStdString(r.error),
                          t.campoMensaje(110, 1));
    }
    // The window closes whether or not the save worked.
    close();
}

void frmConfig::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Through the button, so Enter runs Aceptar just as a click does.
        cmdAceptar_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmConfig::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (isMinimized())
            showNormal();
        // Each activation gives the tab bar the focus and brings a minimized window back.
        tbsConfig_->setFocus();
    }
    QWidget::changeEvent(event);
}

void frmConfig::closeEvent(QCloseEvent* event) {
    // Runs on every close: Escape, Cancel and Aceptar all end here.
    RestaurarProcVentana(this);
    event->accept();
}

}  // namespace tarvelo
