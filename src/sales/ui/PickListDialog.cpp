/*
 * A modal table of text rows in which OK or a double-click picks the current row; pick builds it,
 * runs it and reads the choice in one call.
 */
#include "sales/ui/PickListDialog.h"

#include "shell/ui/ColumnSizer.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

PickListDialog::PickListDialog(const QString &title, const QStringList &headers, const QList<QStringList> &rows,
                               QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget(int(rows.size()), int(headers.size()), this))
{
    setWindowTitle(title);
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < headers.size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(rows[r].value(c)));
    m_table->setObjectName(QStringLiteral("DBGridPick"));
    // A list of one column is of names; in a longer one the first column holds the codes.
    QList<int> texts;
    // Example: headers {code, name, price} stretch columns 1 and 2; a single header stretches
    // column 0.
    for (int c = headers.size() > 1 ? 1 : 0; c < headers.size(); ++c)
        texts << c;
    new ColumnSizer(m_table, texts);
    // The first row starts as current, so OK without a click picks row 0.
    if (!rows.isEmpty())
        m_table->setCurrentCell(0, 0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(520, 420);
}

int PickListDialog::chosenRow() const { return m_table->currentRow(); }

int PickListDialog::pick(QWidget *parent, const QString &title, const QStringList &headers,
                         const QList<QStringList> &rows)
{
    PickListDialog dlg(title, headers, rows, parent);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    // An accepted empty list has no current row, so -1 comes back here too.
    return dlg.chosenRow();
}
