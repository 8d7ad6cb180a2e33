/*
 * The details window for adding or editing a page or a folder. cargar reads Accion and TipoACrear,
 * so these must be set first; it sets the title, the hints and which boxes show. CopiarArbol fills
 * trv_ with a copy of the task tree, where the user picks the destination folder (ClaveSel), and
 * llenarDesdeNodo fills the boxes from an existing node's tag. AplicarDetalles checks the fields
 * and builds the "|"-joined tag. It then adds a child under the chosen folder, or moves and
 * rewrites the node in ClaveActual, and asks the main window to show the result. A "|" is kept out
 * in three places: the key filter, the edit handlers and the final check.
 */
#include "tree/frmDetalles.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>

#include "lang/Textos.h"
#include "lang/TraducirForm.h"
#include "tree/ImagenesArbol.h"
#include "tree/PageListModel.h"
#include "tree/Tag.h"
#include "window/DialogChrome.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

// Roles stored on the items of the tree copy.
constexpr int kClaveRol = Qt::UserRole + 1;
constexpr int kSeleccionadaRol = Qt::UserRole + 2;  // image index while selected
constexpr int kImagenRol = Qt::UserRole + 3;
constexpr int kExpandidaRol = Qt::UserRole + 4;  // image index while expanded, 0 for none

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Line breaks are kept as CR LF in the task file.
QString aPantalla(const std::string& s) {
    return q(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
// Converts to LF first, so a CR LF already present is not doubled. Example: "a\r\nb\nc" becomes
// "a\nb\nc" and then "a\r\nb\r\nc".
QString aArchivo(const QString& s) {
    QString t = s;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Swaps in the selected picture only while an item is drawn selected and has kSeleccionadaRol set;
// the copied root never has it.
class DelegadoCopia : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected) {
            QVariant sel = index.data(kSeleccionadaRol);
            if (sel.isValid())
                option->icon = ImagenesArbol::imagen(sel.toInt());
        }
    }
};

}  // namespace

frmDetalles::frmDetalles(const ServiciosArbol& servicios)
    : QWidget(servicios.ppal.ventana(), Qt::Window), s_(servicios) {
    setObjectName(QStringLiteral("frmDetalles"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("0250"));
    resize(twips::aPixeles(QSize(7050, 5850)));
    crearControles();
}

frmDetalles::~frmDetalles() = default;

void frmDetalles::crearControles() {
    chrome_ = DialogChrome::crear(
        this, DialogChrome::Opciones{POS_DETALLES, true, true, {30, 30}, &s_.run.posVentanas});
    auto label = [this](const char* name, const char* id, int l, int t, int w) {
        auto* lbl = new QLabel(QLatin1String(id), this);
        lbl->setObjectName(QString::fromUtf8(name));
        lbl->setGeometry(twips::aPixeles(l, t, w, 210));
        return lbl;
    };
    auto linea = [this](const char* name, int l, int t, int w) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        e->setGeometry(twips::aPixeles(l, t, w, 300));
        // maxLength counts characters, not bytes, so camposGuardables checks the byte limit again.
        e->setMaxLength(kMaxBytes);
        e->installEventFilter(this);
        // textEdited comes only from the user, so the setText below does not trigger it again.
        // Example: pasting to give "ab|c" with the cursor at 3 leaves "abc" with the cursor at
        // min(3, 3) = 3.
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) {
            if (!t.contains(QLatin1Char('|')))
                return;
            const int pos = e->cursorPosition();
            QString limpio = t;
            e->setText(limpio.remove(QLatin1Char('|')));
            e->setCursorPosition(std::min(pos, int(e->text().size())));
            avisarCampo(e, textoSeparador());
        });
        return e;
    };
    auto multilinea = [this](const char* name, int l, int t, int w, int h) {
        auto* p = new QPlainTextEdit(this);
        p->setObjectName(QString::fromUtf8(name));
        // Tab goes on to the next box, as in every other box of the window.
        p->setTabChangesFocus(true);
        p->setGeometry(twips::aPixeles(l, t, w, h));
        p->installEventFilter(this);
        // textChanged also fires on setPlainText; that second call finds no "|" and returns, so
        // the handler does not loop. The cursor goes to the end because its old place is lost.
        connect(p, &QPlainTextEdit::textChanged, this, [this, p] {
            const QString t = p->toPlainText();
            if (!t.contains(QLatin1Char('|')))
                return;
            QString limpio = t;
            p->setPlainText(limpio.remove(QLatin1Char('|')));
            p->moveCursor(QTextCursor::End);
            avisarCampo(p, textoSeparador());
        });
        return p;
    };

    trv_ = new QTreeWidget(this);
    trv_->setObjectName(QStringLiteral("trv"));
    trv_->setHeaderHidden(true);
    trv_->setToolTip(QStringLiteral("0261"));
    trv_->setItemDelegate(new DelegadoCopia(trv_));
    trv_->setGeometry(twips::aPixeles(120, 780, 2900, 4380));
    // The folder is chosen by a click or by moving the selection with the
    // keys; only a click sends the focus on to the name.
    connect(trv_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> sel = trv_->selectedItems();
        if (!sel.isEmpty())
            elegirCarpeta(sel.first());
    });
    connect(trv_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        elegirCarpeta(item);
        txtNombre_->setFocus();
    });
    connect(trv_, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        const int exp = item->data(0, kExpandidaRol).toInt();
        // 0 means the item has no expanded picture, so its icon is left as it is.
        if (exp > 0)
            item->setIcon(0, ImagenesArbol::imagen(exp));
    });
    connect(trv_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        item->setIcon(0, ImagenesArbol::imagen(item->data(0, kImagenRol).toInt()));
    });

    label("lblCarpeta", "0251", 120, 420, 1200);
    txtCarpetaSel_ = linea("txtCarpetaSel", 1350, 360, 5580);
    // Filled only by elegirCarpeta and llenarDesdeNodo, never typed.
    txtCarpetaSel_->setReadOnly(true);
    txtCarpetaSel_->setBackgroundRole(QPalette::Button);
    txtCarpetaSel_->setStyleSheet(QStringLiteral("QLineEdit { background: palette(button); }"));
    label("lblNombre", "0252", 3150, 780, 3780);
    txtNombre_ = linea("txtNombre", 3150, 990, 3780);
    label("lblURL", "0253", 3150, 1350, 3780);
    txtURL_ = linea("txtURL", 3150, 1560, 3780);
    label("lblDescrip", "0254", 3150, 1920, 3780);
    txtDescrip_ = multilinea("txtDescrip", 3150, 2130, 3780, 780);
    label("lblClaves", "0255", 3150, 2970, 3780);
    txtClaves_ = linea("txtClaves", 3150, 3180, 3780);
    label("lblObs", "0256", 3150, 3540, 3780);
    txtObs_ = multilinea("txtObs", 3150, 3750, 3780, 780);
    label("lblUltimaVisita", "0257", 120, 5320, 1200);
    // A new entry's texts: hints in the boxes, and the last visit it is saved with.
    txtNombre_->setText(QStringLiteral("0070"));
    txtDescrip_->setPlainText(QStringLiteral("0071"));
    txtClaves_->setText(QStringLiteral("0072"));
    txtObs_->setPlainText(QStringLiteral("0073"));
    lblUltimaVisitaDat_ = new QLabel(QStringLiteral("0074"), this);
    lblUltimaVisitaDat_->setObjectName(QStringLiteral("lblUltimaVisitaDat"));
    lblUltimaVisitaDat_->setGeometry(twips::aPixeles(1350, 5320, 3000, 210));
    lblTamano_ = label("lblTamaño", "0260", 3150, 4650, 1500);
    cmbTamano_ = new QComboBox(this);
    cmbTamano_->setObjectName(QStringLiteral("cmbTamaño"));
    cmbTamano_->setToolTip(QStringLiteral("0268"));
    cmbTamano_->setGeometry(twips::aPixeles(4700, 4590, 2230, 300));
    cmdAceptar_ = new QPushButton(QStringLiteral("0258"), this);
    cmdAceptar_->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar_->setDefault(true);
    cmdAceptar_->setGeometry(twips::aPixeles(4500, 5250, 1150, 390));
    cmdCancelar_ = new QPushButton(QStringLiteral("0259"), this);
    cmdCancelar_->setObjectName(QStringLiteral("cmdCancelar"));
    cmdCancelar_->setGeometry(twips::aPixeles(5780, 5250, 1150, 390));
    // Hidden labels that hold the title parts: cargar uses the text for a new entry or a page and
    // the tooltip for an edit or a folder.
    lblstrCP_ = new QLabel(QStringLiteral("0270"), this);
    lblstrCP_->setObjectName(QStringLiteral("lblstrCP"));
    lblstrCP_->hide();
    lblstrAccion_ = new QLabel(QStringLiteral("0269"), this);
    lblstrAccion_->setObjectName(QStringLiteral("lblstrAcción"));
    lblstrAccion_->hide();

    connect(cmdAceptar_, &QPushButton::clicked, this, [this] { AplicarDetalles(); });
    connect(cmdCancelar_, &QPushButton::clicked, this, &QWidget::close);
}

void frmDetalles::cargar(const QString& direccion) {
    TraducirForm(this, s_.run);
    // The boxes show their texts as hints while they are empty: a hint is
    // never saved as the entry's own text.
    for (QLineEdit* e : {txtNombre_, txtClaves_}) {
        e->setPlaceholderText(e->text());
        e->clear();
    }
    for (QPlainTextEdit* p : {txtDescrip_, txtObs_}) {
        p->setPlaceholderText(p->toPlainText());
        p->clear();
    }
    trv_->setCursor(QCursor(ImagenesArbol::imagen(6).pixmap(32, 32), 2, 2));
    // Any Accion other than "Edición" counts as adding. A new entry starts the size box at index
    // 2, the same value AplicarDetalles uses when nothing is chosen.
    const bool alta = Accion != u"Edición";
    if (alta)
        cmbTamano_->setCurrentIndex(2);
    const QString accion = alta ? lblstrAccion_->text() : lblstrAccion_->toolTip();
    const bool pagina = TipoACrear == u"P";
    const QString tipo = pagina ? lblstrCP_->text() : lblstrCP_->toolTip();
    setWindowTitle(accion + tipo);
    // A folder has no address, so the URL box is disabled and greyed.
    if (!pagina) {
        txtURL_->setEnabled(false);
        txtURL_->setStyleSheet(QStringLiteral("QLineEdit { background: #C0C0C0; }"));
    }
    cmbTamano_->setVisible(pagina);
    lblTamano_->setVisible(pagina);
    chrome_->cargar();
    // A given address is placed in the URL box last, after the rest of the setup.
    if (!direccion.isEmpty())
        txtURL_->setText(direccion);
}

void frmDetalles::activar() {
    raise();
    activateWindow();
    txtNombre_->setFocus();
    s_.ppal.ventana()->unsetCursor();
}

QTreeWidgetItem* frmDetalles::copiar(NodeId id, bool soloCarpetas) {
    const TaskTree& tree = s_.tareas.tree();
    const TaskNode& n = tree.node(id);
    const QString clave = q(n.key);
    // The copy has the same keys as the task tree.
    if (QTreeWidgetItem* ya = items_.value(clave))
        return ya;
    QTreeWidgetItem* padre = nullptr;
    if (n.parent != kNoNode)
        padre = copiar(n.parent, soloCarpetas);
    auto* item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(trv_);
    item->setText(0, q(n.text));
    item->setData(0, kClaveRol, clave);
    item->setData(0, kImagenRol, n.image);
    item->setIcon(0, ImagenesArbol::imagen(n.image));
    items_.insert(clave, item);
    // The root gets no selected or expanded picture and no check box. With soloCarpetas, expansion
    // and check marks are not copied either.
    if (n.parent != kNoNode) {
        item->setData(0, kSeleccionadaRol, n.selectedImage ? *n.selectedImage : n.image);
        item->setData(0, kExpandidaRol, n.expandedImage ? *n.expandedImage : 0);
        if (!soloCarpetas) {
            item->setExpanded(n.expanded);
            item->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
        }
    }
    return item;
}

void frmDetalles::CopiarArbol(bool soloCarpetas) {
    trv_->clear();
    items_.clear();
    const TaskTree& tree = s_.tareas.tree();
    if (tree.empty())
        return;
    // The root first, expanded; then every node in the order it was added,
    // which puts a node moved below a newer folder after its missing parent.
    copiar(tree.root(), soloCarpetas)->setExpanded(true);
    for (NodeId id : tree.collectionOrder()) {
        const TaskNode& n = tree.node(id);
        // With soloCarpetas, pages are skipped; the folders they sit in are still copied.
        if (id == tree.root() || (soloCarpetas && !n.isFolder()))
            continue;
        copiar(id, soloCarpetas);
    }
}

// Joins the item texts from the top ancestor down with backslashes; for example, items A > B > C
// give "A\B\C".
QString frmDetalles::rutaEnCopia(QTreeWidgetItem* item) const {
    QStringList partes;
    for (QTreeWidgetItem* i = item; i; i = i->parent())
        partes.prepend(i->text(0));
    return partes.join(QLatin1Char('\\'));
}

void frmDetalles::elegirCarpeta(QTreeWidgetItem* item) {
    if (!item)
        return;
    // A page stands for its parent folder, so choosing a page chooses the folder it sits in.
    if (item->data(0, kClaveRol).toString().startsWith(QLatin1Char('P')) && item->parent())
        item = item->parent();
    txtCarpetaSel_->setText(rutaEnCopia(item));
    ClaveSel = item->data(0, kClaveRol).toString();
}

void frmDetalles::llenarDesdeNodo(NodeId id, const QString& rutaPadre) {
    const TaskNode& n = s_.tareas.tree().node(id);
    // Field order: 0 URL, 1 description, 2 keywords, 3 notes, 4 last visit, 5 state; a missing
    // field reads as empty.
    const std::vector<std::string> campos = tag::split(n.tag);
    auto campo = [&campos](std::size_t i) { return i < campos.size() ? campos[i] : std::string(); };
    txtCarpetaSel_->setText(rutaPadre);
    txtNombre_->setText(q(n.text));
    txtURL_->setText(q(campo(0)));
    txtDescrip_->setPlainText(aPantalla(campo(1)));
    txtClaves_->setText(q(campo(2)));
    txtObs_->setPlainText(aPantalla(campo(3)));
    lblUltimaVisitaDat_->setText(q(campo(4)));
    bool ok = false;
    const int estado = q(campo(5)).trimmed().toInt(&ok);
    // A state that does not parse, or is out of the box's range, leaves the current choice.
    if (ok && estado >= 0 && estado < cmbTamano_->count())
        cmbTamano_->setCurrentIndex(estado);
    // The edited entry is shown selected; its place stays the chosen folder.
    if (QTreeWidgetItem* i = items_.value(ClaveActual)) {
        // Blocked so that setCurrentItem does not reach elegirCarpeta and replace the folder
        // already filled in from rutaPadre.
        const QSignalBlocker bloqueo(trv_);
        trv_->setCurrentItem(i);
        trv_->scrollToItem(i);
    }
}

QString frmDetalles::textoSeparador() const {
    return Textos(s_.run).campoMensaje(112, 0);
}

void frmDetalles::avisarCampo(QWidget* campo, const QString& texto) {
    // Shown just below the box's bottom-left corner.
    QToolTip::showText(campo->mapToGlobal(QPoint(0, campo->height())), texto, campo);
}

// The task file stores each text with a 16-bit byte count and joins the
// fields with "|": what it cannot hold is refused here, before anything changes.
bool frmDetalles::camposGuardables() {
    const QString campos[] = {txtURL_->text(), txtDescrip_->toPlainText(), txtClaves_->text(),
                              txtObs_->toPlainText(), lblUltimaVisitaDat_->text()};
    QWidget* controles[] = {txtURL_, txtDescrip_, txtClaves_, txtObs_, lblUltimaVisitaDat_};
    // The last-visit label is checked as well, though the user does not type in it.
    for (int i = 0; i < 5; ++i) {
        if (campos[i].contains(QLatin1Char('|'))) {
            s_.dialogos.aviso(this, textoSeparador(), windowTitle());
            controles[i]->setFocus();
            return false;
        }
    }
    // The name is checked on its own and does not take the focus.
    if (txtNombre_->text().contains(QLatin1Char('|'))) {
        s_.dialogos.aviso(this, textoSeparador(), windowTitle());
        return false;
    }
    // The 5 counts the separators joining the six fields. Sizes are taken after aArchivo, so each
    // line break counts as its two stored bytes. Example: fields of 10, 20, 0, 0 and 8 bytes give
    // 43, tested as 44 against kMaxBytes.
    qsizetype bytesTag = 5;
    for (const QString& c : campos)
        bytesTag += aArchivo(c).toUtf8().size();
    if (bytesTag + 1 > kMaxBytes || txtNombre_->text().toUtf8().size() > kMaxBytes) {
        s_.dialogos.aviso(this, Textos(s_.run).campoMensaje(113, 0).arg(kMaxBytes), windowTitle());
        return false;
    }
    return true;
}

bool frmDetalles::AplicarDetalles() {
    const bool pagina = TipoACrear == u"P";
    // A folder, a name and, for a page, an address are required; message 31 is for pages and 30
    // for folders.
    if (txtCarpetaSel_->text().isEmpty() || txtNombre_->text().isEmpty() ||
        (pagina && txtURL_->text().isEmpty())) {
        const int id = pagina ? 31 : 30;
        s_.dialogos.aviso(this, Textos(s_.run).campoMensaje(id, 0),
                          Textos(s_.run).campoMensaje(id, 1));
        return false;
    }
    if (!camposGuardables())
        return false;

    const int imagen = pagina ? IMG_PAGINA : IMG_CARPETA;
    const int seleccionada = pagina ? IMG_PAGINA : IMG_CARPETA_ABIERTA;
    // 0 gives a page no expanded picture.
    const int expandida = pagina ? 0 : IMG_CARPETA_ABIERTA;
    // currentIndex is -1 when nothing is chosen, which falls back to 2.
    const int estado = cmbTamano_->currentIndex() >= 0 ? cmbTamano_->currentIndex() : 2;
    const QStringList campos = {aArchivo(txtURL_->text()),    aArchivo(txtDescrip_->toPlainText()),
                                aArchivo(txtClaves_->text()), aArchivo(txtObs_->toPlainText()),
                                lblUltimaVisitaDat_->text(),  QString::number(estado)};
    const std::string nuevoTag = campos.join(QLatin1Char('|')).toStdString();

    TaskTree& tree = s_.tareas.tree();
    NodeId carpeta = tree.find(ClaveSel.toStdString());
    NodeId nodo = kNoNode;
    if (Accion != u"Edición") {
        // The new key's kind is the first character of TipoACrear; std::string::at throws if it is
        // empty. When no key is left, a warning is shown and nothing is added.
        const std::optional<std::string> clave = tree.newKey(TipoACrear.toStdString().at(0));
        if (!clave) {
            s_.dialogos.aviso(
                this, Textos(s_.run).campoMensaje(115, 0).arg(TipoACrear + QStringLiteral("7FFF")),
                windowTitle());
            return false;
        }
        ClaveActual = q(*clave);
        // When the chosen folder is not found, no node is added, yet the window still closes and
        // returns true.
        if (carpeta != kNoNode) {
            nodo = tree.addChild(carpeta, *clave, txtNombre_->text().toStdString(), imagen);
            if (nodo != kNoNode)
                tree.setSelectedImage(nodo, seleccionada);
        }
    } else {
        nodo = tree.find(ClaveActual.toStdString());
        // A move into the node itself or below it is refused by the tree; the
        // other fields are still written.
        if (nodo != kNoNode && carpeta != kNoNode && tree.node(nodo).parent != carpeta)
            tree.move(nodo, carpeta);
    }
    if (nodo != kNoNode) {
        tree.setExpandedImage(nodo, expandida);
        tree.setTag(nodo, nuevoTag);
        tree.setText(nodo, txtNombre_->text().toStdString());
        NodeId padre = tree.node(nodo).parent;
        s_.ppal.ExpandTree(padre);
        // For a page the main list shows its folder's entries; for a folder it shows that folder's
        // own.
        const QString lista = q(tree.node(pagina ? padre : nodo).key);
        s_.ppal.ListarDetalles(lista);
        s_.ppal.seleccionarNodo(nodo);
        s_.ppal.mostrarNodo(nodo);
        if (pagina)
            s_.ppal.seleccionarFilaDe(nodo);
    }
    close();
    return true;
}

void frmDetalles::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return and Enter go through the button, so they follow the same path as a click on
        // Accept.
        cmdAceptar_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmDetalles::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // A "|" typed in any filtered box is eaten and a tip explains why; pasted text is caught
        // by the edit handlers instead.
        if (k->text().contains(QLatin1Char('|'))) {
            avisarCampo(static_cast<QWidget*>(watched), textoSeparador());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmDetalles::closeEvent(QCloseEvent* event) {
    RestaurarProcVentana(this);
    // Accepted every time; with WA_DeleteOnClose set, the window is then deleted.
    event->accept();
}

}  // namespace tarvelo
