/*
 * Builds the " Замены " group around a CrossRowsEditor and a read-only spin box with the store's
 * last cross number, and owns the maintenance actions. Every path that can change the dictionary
 * (editor saves, veto, import, re-crossing) ends by refreshing the last number and emitting
 * crossChanged. setUser supplies the ActingUser whose level and name the import, veto and
 * re-crossing pass on to the core.
 */
#include "catalogue/cross/ui/CrossPanel.h"

#include "catalogue/cross/CrossExchangeFile.h"
#include "catalogue/cross/CrossNumbers.h"
#include "catalogue/cross/CrossVetoes.h"
#include "catalogue/cross/ui/CrossHistoryWindow.h"
#include "shell/UserLevel.h"
#include "catalogue/cross/Recrossing.h"
#include "catalogue/cross/ui/CrossRowsEditor.h"
#include "catalogue/cross/ui/TFormImportCross.h"
#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QToolBar>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

CrossPanel::CrossPanel(Store &store, Dialogs &dialogs, QString importDir, QString reportsDir, QWidget *parent)
    : QGroupBox(QStringLiteral(" Замены "), parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_importDir(std::move(importDir))
    , m_reportsDir(std::move(reportsDir))
    , m_editor(new CrossRowsEditor(store, dialogs, this))
    , m_last(new QSpinBox(this))
{
    setObjectName(QStringLiteral("CrossPanel"));
    // The spin box holds an int, so its range stops at CrossNumbers::Highest; refreshLast clamps
    // to the same bound.
    m_last->setRange(0, int(CrossNumbers::Highest));
    m_last->setReadOnly(true);
    m_last->setButtonSymbols(QAbstractSpinBox::NoButtons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editor, 1);
    actCrossHistory = new QAction(QStringLiteral("История связи"), this);
    actCrossHistory->setObjectName(QStringLiteral("actCrossHistory"));
    actCrossHistory->setStatusTip(QStringLiteral("Откуда взялась связь текущей строки замен"));
    actCrossVeto = new QAction(QStringLiteral("Запретить связь"), this);
    actCrossVeto->setObjectName(QStringLiteral("actCrossVeto"));
    actCrossVeto->setStatusTip(QStringLiteral("Убрать номер текущей строки из группы навсегда: импорт его не вернет"));
    // Hidden until setUser finds the crossVeto right.
    actCrossVeto->setVisible(false);
    auto *links = new QToolBar(this);
    links->addAction(actCrossHistory);
    links->addAction(actCrossVeto);
    layout->addWidget(links);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Последний номер"), m_last);
    layout->addLayout(form);
    connect(actCrossHistory, &QAction::triggered, this, &CrossPanel::actCrossHistoryExecute);
    connect(actCrossVeto, &QAction::triggered, this, [this] {
        if (m_editor->currentPartNumber().isEmpty())
            return;
        bool ok = false;
        const QString reason = QInputDialog::getText(window(), actCrossVeto->text(),
                                                     QStringLiteral("Причина запрета для ") + m_editor->currentPartNumber(),
                                                     QLineEdit::Normal, {}, &ok);
        // A cancelled dialog leaves ok false and does nothing; an empty reason is dropped later by
        // vetoCurrent.
        if (ok)
            vetoCurrent(reason);
    });

    actImportCross = new QAction(QStringLiteral("Импорт кроссов"), this);
    actImportCross->setObjectName(QStringLiteral("actImportCross"));
    actImportCross->setStatusTip(QStringLiteral("Импорт кроссов из таблицы обмена cross.db"));
    actionCrossing = new QAction(QStringLiteral("Кроссировка товара"), this);
    actionCrossing->setObjectName(QStringLiteral("actionCrossing"));
    actionCrossing->setStatusTip(QStringLiteral("Кроссировка товара"));
    connect(actImportCross, &QAction::triggered, this, &CrossPanel::actImportCrossExecute);
    connect(actionCrossing, &QAction::triggered, this, &CrossPanel::actionCrossingExecute);
    connect(m_editor, &CrossRowsEditor::changed, this, [this] {
        refreshLast();
        emit crossChanged();
    });
    refreshLast();
}

void CrossPanel::setUser(const ActingUser &user)
{
    m_user = user;
    m_editor->setUserName(user.name);
    // The editor gets only the name, which it passes with each row it saves or removes.
    actCrossVeto->setVisible(user.may(UserLevel::Right::crossVeto));
}

void CrossPanel::actCrossHistoryExecute()
{
    const QString part = m_editor->currentPartNumber();
    // currentPartNumber is empty for a row not yet saved, so no history window opens for it.
    if (part.isEmpty())
        return;
    auto *w = new CrossHistoryWindow(m_store, m_dialogs, part, window());
    // Non-modal and deleted on close, so several history windows can be open at once.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

void CrossPanel::vetoCurrent(const QString &reason)
{
    const QString part = m_editor->currentPartNumber();
    if (part.isEmpty() || reason.trimmed().isEmpty())
        return;
    try {
        // veto returns the group the part was moved into. The editor's group is then re-read,
        // because the part has left it.
        const QString moved = CrossVetoes::veto(m_store, m_user, part, m_editor->number(), reason);
        m_dialogs.information(this, QStringLiteral("Номер %1 перенесен в группу %2").arg(part, moved));
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        return;
    }
    m_editor->showNumber(m_editor->number());
    refreshLast();
    emit crossChanged();
}

void CrossPanel::showNumber(const QString &crossNumber) { m_editor->showNumber(crossNumber); }

void CrossPanel::refreshLast()
{
    try {
        // CrossNumbers::last is compared as 64-bit; capping at Highest keeps the int conversion
        // within the spin box range.
        m_last->setValue(int(qMin<qint64>(CrossNumbers::last(m_store), CrossNumbers::Highest)));
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
}

void CrossPanel::actImportCrossExecute()
{
    TFormImportCross form(m_store, m_dialogs, m_user.level, QDir(m_importDir).filePath(CrossExchangeFile::fileName()),
                          window());
    connect(&form, &TFormImportCross::crossChanged, this, [this] {
        refreshLast();
        emit crossChanged();
    });
    form.exec();
    // Re-read after the modal form closes, whether or not the import changed anything.
    m_editor->showNumber(m_editor->number());
}

void CrossPanel::actionCrossingExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Recrossing::run(m_store, m_user.level, m_reportsDir, [this](const QString &t) {
            emit waitText(t);
            // Events are processed without user input, so the wait window repaints between stages
            // while the grid cannot be touched.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const StoreError &e) {
        QApplication::restoreOverrideCursor();
        emit waitText(QString());
        m_dialogs.error(this, e.message());
        emit crossChanged();
        return;
    }
    QApplication::restoreOverrideCursor();
    emit waitText(QString());
    emit crossChanged();
}
