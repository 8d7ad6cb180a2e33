/*
 * Replaces the caption ids of a window and its controls with texts from a lookup function. visitar
 * walks the object tree and hands each object to Traductor, which picks a handler by the first
 * three letters of the object's name. Each handler first recovers the id with asegurarId, from the
 * shown text or from the "Tag" property, then writes the looked-up fields back, usually field 0 as
 * the text and field 1 as the tooltip. The Idioma overload loads the caption file once and wraps
 * it as the lookup; the core overload also translates the title and moves the tree selection
 * around a language switch.
 */
#include "lang/TraducirForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QWidget>

#include "lang/CaptionFile.h"
#include "lang/Entry.h"

namespace tarvelo {

namespace {

bool esNumero(const QString& s) {
    return lang::readsAsNumber(s.toStdString());
}

QString tagDe(const QObject* o) {
    return o->property(kPropiedadTag).toString();
}

// Keeps the id: a source that still reads as a number is copied into the Tag;
// otherwise a Tag that reads as a number is copied back into the source.
// Returns the source's value after that.
QString asegurarId(QObject* holder, const QString& source,
                   const std::function<void(const QString&)>& setSource) {
    // On the first pass the shown text is the id, say "0029", and it is stored in Tag. After a
    // switch the text is "Archivo", so Tag's "0029" is put back into the source and returned for
    // the lookup.
    if (esNumero(source)) {
        holder->setProperty(kPropiedadTag, source);
        return source;
    }
    const QString tag = tagDe(holder);
    if (esNumero(tag)) {
        setSource(tag);
        return tag;
    }
    // Neither holds a number: the text is returned as it is, and most handlers then look that text
    // up unchanged.
    return source;
}

QString campo(const QStringList& f, int i) {
    return i < f.size() ? f[i] : QString();
}

class Traductor {
  public:
    explicit Traductor(const BuscarCaption& buscar) : buscar_(buscar) {}

    void control(QObject* o) {
        // Only the first three letters of objectName decide the handler, so a control with an
        // unlisted prefix keeps its design-time text.
        const QString prefix = o->objectName().left(3);
        if (prefix == u"cdg")
            return dialogoArchivo(o);
        if (prefix == u"cmb")
            return combo(o);
        if (prefix == u"img" || prefix == u"trv")
            return soloTooltip(o);
        if (prefix == u"cmd" || prefix == u"lbl" || prefix == u"opt")
            return conCaption(o);
        if (prefix == u"lsv")
            return lista(o);
        if (prefix == u"mnu")
            return menu(o);
        if (prefix == u"tbs")
            return pestanas(o);
        if (prefix == u"tlb")
            return herramientas(o);
        if (prefix == u"txt")
            return texto(o);
        // fra, iml, pic, tmr and every other kind carry no caption.
    }

  private:
    // Ids are trimmed before the lookup, so " 0029" and "0029" find the same entry.
    QStringList buscar(const QString& id) const { return buscar_(id.trimmed()); }

    void dialogoArchivo(QObject* o) {
        // The designed filter lives in the property "filter"; a QFileDialog
        // also gets it as its name filters.
        const QString filter = o->property("filter").toString();
        if (filter.isEmpty())
            return;
        const QString id =
            asegurarId(o, filter, [o](const QString& v) { o->setProperty("filter", v); });
        // The fields are joined back with "|", rebuilding a filter string such as
        // "Pages|*.url;*.htm|All|*.*".
        const QString joined = buscar(id).join(QLatin1Char('|'));
        o->setProperty("filter", joined);
        if (auto* d = qobject_cast<QFileDialog*>(o))
            d->setNameFilters(filtrosQt(joined));
    }

    void combo(QObject* o) {
        auto* c = qobject_cast<QComboBox*>(o);
        if (!c || c->toolTip().isEmpty())
            return;
        const QString id = asegurarId(c, c->toolTip(), [c](const QString& v) { c->setToolTip(v); });
        const QStringList f = buscar(id);
        // Every field but the last becomes an item and the last becomes the tooltip: fields "A",
        // "B", "tip" add items A and B.
        for (int i = 0; i + 1 < f.size(); ++i)
            c->addItem(f[i]);
        // An empty lookup result clears the tooltip instead of reading a last element that does
        // not exist.
        c->setToolTip(f.isEmpty() ? QString() : f.last());
    }

    void soloTooltip(QObject* o) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->toolTip().isEmpty())
            return;
        const QString id = asegurarId(w, w->toolTip(), [w](const QString& v) { w->setToolTip(v); });
        w->setToolTip(campo(buscar(id), 0));
    }

    void conCaption(QObject* o) {
        if (auto* l = qobject_cast<QLabel*>(o)) {
            if (l->text().isEmpty())
                return;
            const QString id = asegurarId(l, l->text(), [l](const QString& v) { l->setText(v); });
            const QStringList f = buscar(id);
            l->setText(campo(f, 0));
            // A second field, when present, becomes the control's tooltip.
            if (f.size() > 1)
                l->setToolTip(f[1]);
        } else if (auto* b = qobject_cast<QAbstractButton*>(o)) {
            if (b->text().isEmpty())
                return;
            const QString id = asegurarId(b, b->text(), [b](const QString& v) { b->setText(v); });
            const QStringList f = buscar(id);
            b->setText(campo(f, 0));
            if (f.size() > 1)
                b->setToolTip(f[1]);
        }
    }

    void lista(QObject* o) {
        auto* v = qobject_cast<QAbstractItemView*>(o);
        if (!v)
            return;
        // A list keeps its id in its tooltip; unlike most other handlers, it looks nothing up when
        // the id is not a number.
        const QString id = asegurarId(v, v->toolTip(), [v](const QString& s) { v->setToolTip(s); });
        if (!esNumero(id))
            return;
        const QStringList f = buscar(id);
        // Fields beyond the column count are skipped; a QTreeWidget's header is set through its
        // header item, and any other view through its model's horizontal header data.
        for (int i = 0; i + 1 < f.size(); ++i) {
            if (auto* tw = qobject_cast<QTreeWidget*>(v)) {
                if (i < tw->columnCount())
                    tw->headerItem()->setText(i, f[i]);
            } else if (QAbstractItemModel* m = v->model()) {
                if (i < m->columnCount())
                    m->setHeaderData(i, Qt::Horizontal, f[i]);
            }
        }
        v->setToolTip(f.isEmpty() ? QString() : f.last());
    }

    void menu(QObject* o) {
        if (auto* a = qobject_cast<QAction*>(o)) {
            const QString id = asegurarId(a, a->text(), [a](const QString& v) { a->setText(v); });
            // A "-" separator or a non-numeric text is left as it is.
            if (id.trimmed() == u"-" || !esNumero(id))
                return;
            a->setText(campo(buscar(id), 0));
        } else if (auto* m = qobject_cast<QMenu*>(o)) {
            const QString id = asegurarId(m, m->title(), [m](const QString& v) { m->setTitle(v); });
            if (id.trimmed() == u"-" || !esNumero(id))
                return;
            m->setTitle(campo(buscar(id), 0));
        }
    }

    void pestanas(QObject* o) {
        // Takes either a bare QTabBar or the tab bar inside a QTabWidget.
        QTabBar* bar = qobject_cast<QTabBar*>(o);
        if (auto* tw = qobject_cast<QTabWidget*>(o))
            bar = tw->tabBar();
        if (!bar)
            return;
        for (int i = 0; i < bar->count(); ++i) {
            QString caption = bar->tabText(i);
            if (caption.isEmpty())
                continue;
            // Each tab keeps its own id in its data.
            if (esNumero(caption)) {
                // One Tag cannot hold an id per tab, so each tab stores its own id in its tab
                // data.
                bar->setTabData(i, caption);
            } else if (esNumero(bar->tabData(i).toString())) {
                caption = bar->tabData(i).toString();
            }
            const QStringList f = buscar(caption);
            bar->setTabText(i, campo(f, 0));
            if (f.size() > 1)
                bar->setTabToolTip(i, f[1]);
        }
    }

    void herramientas(QObject* o) {
        auto* t = qobject_cast<QToolBar*>(o);
        if (!t)
            return;
        // Each tool button's action keeps its own Tag through asegurarId, just as a single control
        // does.
        for (QAction* a : t->actions()) {
            if (a->isSeparator() || a->toolTip().isEmpty())
                continue;
            const QString id =
                asegurarId(a, a->toolTip(), [a](const QString& v) { a->setToolTip(v); });
            // The text names the button where the toolbar shows it in words:
            // in its overflow menu, when the toolbar is too narrow.
            const QString texto = campo(buscar(id), 0);
            a->setToolTip(texto);
            a->setText(texto);
        }
    }

    void texto(QObject* o) {
        if (auto* e = qobject_cast<QLineEdit*>(o)) {
            const QString text = asegurarId(e, e->text(), [e](const QString& v) { e->setText(v); });
            if (text.isEmpty())
                return;
            // Only the first four characters serve as the id: a text "0045" looks up "0045".
            const QStringList f = buscar(text.left(4));
            e->setText(campo(f, 0));
            if (f.size() > 1)
                e->setToolTip(f[1]);
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(o)) {
            const QString text =
                asegurarId(p, p->toPlainText(), [p](const QString& v) { p->setPlainText(v); });
            if (text.isEmpty())
                return;
            const QStringList f = buscar(text.left(4));
            p->setPlainText(campo(f, 0));
            if (f.size() > 1)
                p->setToolTip(f[1]);
        } else if (auto* t = qobject_cast<QTextEdit*>(o)) {
            const QString text =
                asegurarId(t, t->toPlainText(), [t](const QString& v) { t->setPlainText(v); });
            if (text.isEmpty())
                return;
            const QStringList f = buscar(text.left(4));
            t->setPlainText(campo(f, 0));
            if (f.size() > 1)
                t->setToolTip(f[1]);
        }
    }

    // A reference: the lookup function must outlive the Traductor, which holds only within one
    // TraducirForm call.
    const BuscarCaption& buscar_;
};

// Depth first, in the order the controls were created; what a control owns
// (a menu's items, a frame's controls) follows the control itself.
void visitar(QObject* parent, Traductor& t) {
    // Children are visited in their creation order; each control is handled before the controls it
    // owns.
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        const bool dialogoArchivo = qobject_cast<QFileDialog*>(child) != nullptr;
        // A window of its own (a dialog owned by this one) is captioned by its own load.
        if (w && w->isWindow() && !qobject_cast<QMenu*>(w) && !dialogoArchivo)
            continue;
        t.control(child);
        // A file dialog's own inner widgets are not descended into; only its filter is translated.
        if (!dialogoArchivo)
            visitar(child, t);
    }
}

}  // namespace

void TraducirForm(QWidget* window, const BuscarCaption& buscar, bool cambioIdioma) {
    if (!window)
        return;
    // The title is translated only while it still reads as a number, since no Tag is kept for it.
    if (esNumero(window->windowTitle()))
        window->setWindowTitle(campo(buscar(window->windowTitle().trimmed()), 0));

    // Only at a language switch, and only when the window implements ArbolConSeleccion, is the
    // selection moved.
    auto* arbol = cambioIdioma ? dynamic_cast<ArbolConSeleccion*>(window) : nullptr;
    QString seleccionado;
    if (arbol) {
        seleccionado = arbol->claveNodoSeleccionado();
        // The "CR" node is selected during the pass, and the node selected before is selected
        // again afterwards.
        arbol->seleccionarNodo(QStringLiteral("CR"));
    }

    Traductor t(buscar);
    visitar(window, t);

    if (arbol && !seleccionado.isEmpty())
        arbol->seleccionarNodo(seleccionado);
}

void TraducirForm(QWidget* window, const Idioma& run) {
    // The caption file is loaded once per call; the lambda captures it by reference and is used
    // only within this call.
    const auto file = lang::CaptionFile::load(run.dataDir, run.idiomaActual);
    TraducirForm(
        window,
        [&file](const QString& id) {
            QStringList fields;
            for (const std::string& f : file.lookup(id.toStdString()).campos)
                fields << QString::fromStdString(f);
            return fields;
        },
        run.flgCambioIdioma);
}

QStringList filtrosQt(const QString& filtro) {
    const QStringList parts = filtro.split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs of description and patterns, and an unpaired last part is dropped:
    // "Pages|*.url;*.htm|All|*.*" gives "Pages (*.url *.htm)" and "All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return out;
}

}  // namespace tarvelo
