/*
 * Shows one bold, centred line of text in a dialog that has no close button and stays on top of
 * its owner. It holds the wait cursor for as long as the object lives.
 */
#include "shell/ui/WaitWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

WaitWindow::WaitWindow(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("formWaitProgr"));
    setWindowTitle(QStringLiteral("Выполнение операции ..."));
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(m_label);
    // Paired with the restore in the destructor. The override cursor is a stack, so each window
    // must take off exactly the cursor it put on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitWindow::~WaitWindow() { QApplication::restoreOverrideCursor(); }

void WaitWindow::setText(const QString &text)
{
    m_label->setText(text);
    adjustSize();
}

QString WaitWindow::text() const { return m_label->text(); }

// Only the operation that showed the window hides it.
void WaitWindow::closeEvent(QCloseEvent *event) { event->ignore(); }

void WaitWindow::keyPressEvent(QKeyEvent *event)
{
    // Esc would otherwise reach QDialog's own handling, which rejects and hides the dialog, so the
    // key is dropped here.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
