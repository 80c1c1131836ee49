/*
 * Builds a read-only dialog for one part number: a seven-column grid of its CrossHistory entries
 * in the order CrossHistory::ofPart returns them, and a wrapping note below it. The constructor
 * does all the loading. A StoreError is shown through Dialogs, and the window still opens with
 * whatever was filled in before it.
 */
#include "catalogue/cross/ui/CrossHistoryWindow.h"

#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossVetoes.h"
#include "shell/Regional.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowManners.h"
#include "store/StoreError.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

CrossHistoryWindow::CrossHistoryWindow(Store &store, Dialogs &dialogs, const QString &partNumber,
                                       QWidget *parent)
    : QDialog(parent, WindowManners::workWindowFlags())
    , m_grid(new QTableWidget(this))
{
    setObjectName(QStringLiteral("CrossHistoryWindow"));
    setWindowTitle(QStringLiteral("История связи: ") + partNumber);
    m_grid->setObjectName(QStringLiteral("crossHistoryGrid"));
    // Seven columns, matching the seven cells built for each entry below.
    m_grid->setColumnCount(7);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Изменено"), QStringLiteral("Был"),
                                       QStringLiteral("Стал"), QStringLiteral("Источник"),
                                       QStringLiteral("Откуда"), QStringLiteral("Дата источника"),
                                       QStringLiteral("Пользователь")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    auto *note = new QLabel(this);
    note->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(note);
    // Only StoreError is caught; rows already set stay in the grid.
    try {
        const QList<CrossLogEntry> entries = CrossHistory::ofPart(store, partNumber);
        m_grid->setRowCount(int(entries.size()));
        for (int r = 0; r < entries.size(); ++r) {
            const CrossLogEntry &e = entries[r];
            // The change date and time are joined into one cell; the origin date is formatted on
            // its own.
            const QStringList cells = {Regional::formatDate(e.changed.date()) + QLatin1Char(' ')
                                           + Regional::formatTime(e.changed.time()),
                                       e.oldCross,
                                       e.crossNumber,
                                       CrossLogEntry::sourceText(e.source),
                                       e.origin,
                                       Regional::formatDate(e.originDate),
                                       e.user};
            for (int c = 0; c < cells.size(); ++c)
                m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        // The note holds the unknown-origin text when there is no history, then one line per veto
        // on the part. It is hidden when both are absent.
        QStringList notes;
        if (entries.isEmpty())
            notes << CrossHistory::unknownOriginText();
        for (const CrossVeto &v : CrossVetoes::ofPart(store, partNumber))
            notes << QStringLiteral("Запрещена группа %1: %2 (%3)").arg(v.crossNumber, v.reason, v.user);
        note->setText(notes.join(QLatin1Char('\n')));
        note->setVisible(!notes.isEmpty());
    } catch (const StoreError &e) {
        dialogs.error(this, e.message());
    }
    new ColumnSizer(m_grid, {4});
    WindowManners::closeOnEscape(this, dialogs);
    resize(820, 320);
}
