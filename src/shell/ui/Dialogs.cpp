/*
 * Shows the `Dialogs` messages as standard Qt message boxes, titled with the application's display
 * name, after turning each "\r" in the text into a new line.
 */
#include "shell/ui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {
QString lines(QString text) { return text.replace(QLatin1Char('\r'), QLatin1Char('\n')); }
QString title() { return QApplication::applicationDisplayName(); }
} // namespace

Dialogs::~Dialogs() = default;

bool MessageBoxDialogs::question(QWidget *parent, const QString &text)
{
    // No is the default button, so pressing Enter answers false.
    return QMessageBox::question(parent, title(), lines(text), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

void MessageBoxDialogs::information(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, title(), lines(text));
}

void MessageBoxDialogs::warning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, title(), lines(text));
}

void MessageBoxDialogs::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, title(), lines(text));
}
