#pragma once

#include <QMessageBox>
#include <QString>

#include <deque>
#include <vector>

// Every message box of the program goes through here, so that tests answer
// them without a human: an answer queued with setNextAnswer() is taken by the
// next box, which is then recorded instead of shown. A whole-program test may
// also set TARVELO_TEST_MESSAGEBOX_LOG to a file: every box is then appended
// there as one line "icon|title|text" and answered with its default button.
namespace tarvelo {

class MessageBox {
  public:
    struct Shown {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    // A box with the given icon, buttons and default button; returns the
    // button chosen (the Escape button when the box is closed).
    static QMessageBox::StandardButton mostrar(
        QWidget* parent, QMessageBox::Icon icon, const QString& texto, const QString& titulo,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    // The usual shapes: a Yes/No question (No by default unless told),
    // an exclamation, a critical error and a plain information.
    static QMessageBox::StandardButton pregunta(
        QWidget* parent, const QString& texto, const QString& titulo,
        QMessageBox::StandardButton defaultButton = QMessageBox::No);
    static void aviso(QWidget* parent, const QString& texto, const QString& titulo);
    static void critico(QWidget* parent, const QString& texto, const QString& titulo);
    static void informacion(QWidget* parent, const QString& texto, const QString& titulo);

    // --- test hooks --------------------------------------------------------
    static void setNextAnswer(QMessageBox::StandardButton answer);
    // Boxes answered through the hook, oldest first.
    static const std::vector<Shown>& answered();
    static void clearTestState();

  private:
    static std::deque<QMessageBox::StandardButton>& queue();
    static std::vector<Shown>& record();
};

}  // namespace tarvelo
