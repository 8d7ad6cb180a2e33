/*
 * Shows every message box through mostrar, which tests can steer. Answers queued with
 * setNextAnswer come back in order without a dialog, and those boxes are recorded for answered().
 * When TARVELO_TEST_MESSAGEBOX_LOG names a file, each box is appended to it as one line, and with
 * nothing queued a fallback answer replaces the dialog. Otherwise a modal QMessageBox kept on top
 * answers. clearTestState empties the queue and the record.
 */
#include "app/MessageBox.h"

#include <QFile>
#include <QPushButton>
#include <QTextStream>

namespace tarvelo {

namespace {

QString iconName(QMessageBox::Icon icon) {
    switch (icon) {
        case QMessageBox::Question:
            return QStringLiteral("question");
        case QMessageBox::Warning:
            return QStringLiteral("exclamation");
        case QMessageBox::Critical:
            return QStringLiteral("critical");
        case QMessageBox::Information:
            return QStringLiteral("information");
        default:
            // NoIcon and any other icon are logged as "none".
            return QStringLiteral("none");
    }
}

// Whole-program tests read what a box said from this file.
bool logToFile(const MessageBox::Shown& box) {
    const QString path = qEnvironmentVariable("TARVELO_TEST_MESSAGEBOX_LOG");
    // When the variable is unset or empty, nothing is logged, the function returns false and the
    // box is shown.
    if (path.isEmpty())
        return false;
    QFile f(path);
    // A file that cannot be opened still returns true, so the dialog is skipped without a line
    // written.
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        QString text = box.text;
        // Newlines become spaces so a box stays one line, e.g. exclamation|Title|one two.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QTextStream(&f) << iconName(box.icon) << '|' << box.title << '|' << text << '\n';
    }
    return true;
}

QMessageBox::StandardButton fallbackAnswer(const MessageBox::Shown& box) {
    // The caller's default comes first, else the first of Ok, No, Cancel, Yes that is present;
    // Yes|No with no default gives No.
    if (box.defaultButton != QMessageBox::NoButton)
        return box.defaultButton;
    for (auto b : {QMessageBox::Ok, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Yes})
        if (box.buttons.testFlag(b))
            return b;
    return QMessageBox::NoButton;
}

}  // namespace

std::deque<QMessageBox::StandardButton>& MessageBox::queue() {
    // Function-local statics, made on first use and shared for the whole run.
    static std::deque<QMessageBox::StandardButton> q;
    return q;
}

std::vector<MessageBox::Shown>& MessageBox::record() {
    static std::vector<Shown> r;
    return r;
}

QMessageBox::StandardButton MessageBox::mostrar(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& texto, const QString& titulo,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton) {
    const Shown box{icon, titulo, texto, buttons, defaultButton};
    if (!queue().empty()) {
        // A queued answer is returned even when it is not among the box's buttons.
        const auto answer = queue().front();
        queue().pop_front();
        // Only boxes answered from the queue go into the record.
        record().push_back(box);
        logToFile(box);
        return answer;
    }
    if (logToFile(box))
        return fallbackAnswer(box);

    QMessageBox m(icon, titulo, texto, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        m.setDefaultButton(defaultButton);
    // The main window stays on top of everything; so must its questions.
    m.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return static_cast<QMessageBox::StandardButton>(m.exec());
}

QMessageBox::StandardButton MessageBox::pregunta(QWidget* parent, const QString& texto,
                                                 const QString& titulo,
                                                 QMessageBox::StandardButton defaultButton) {
    return mostrar(parent, QMessageBox::Question, texto, titulo, QMessageBox::Yes | QMessageBox::No,
                   defaultButton);
}

void MessageBox::aviso(QWidget* parent, const QString& texto, const QString& titulo) {
    mostrar(parent, QMessageBox::Warning, texto, titulo);
}

void MessageBox::critico(QWidget* parent, const QString& texto, const QString& titulo) {
    mostrar(parent, QMessageBox::Critical, texto, titulo);
}

void MessageBox::informacion(QWidget* parent, const QString& texto, const QString& titulo) {
    mostrar(parent, QMessageBox::Information, texto, titulo);
}

// Appended at the back, so answers are used first in, first out.
void MessageBox::setNextAnswer(QMessageBox::StandardButton answer) {
    queue().push_back(answer);
}

const std::vector<MessageBox::Shown>& MessageBox::answered() {
    return record();
}

void MessageBox::clearTestState() {
    queue().clear();
    record().clear();
}

}  // namespace tarvelo
