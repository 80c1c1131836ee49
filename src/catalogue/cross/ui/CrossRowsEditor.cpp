/*
 * Edits the cross rows of one group number in a QTableView over a private table model, saving in
 * batches. The model keeps each row with the part number it has in the store (its key) and a dirty
 * flag, plus the keys of rows deleted since the last read. post() writes deletions, inserts and
 * updates through CrossRows under one Transaction, then cancel() re-reads the group and replaces
 * the model. showNumber chooses the group, and updateActions enables save and cancel only while
 * something is pending.
 */
#include "catalogue/cross/ui/CrossRowsEditor.h"

#include "catalogue/cross/ShortNumber.h"
#include "shell/ui/ColumnSizer.h"
#include "shell/ui/Dialogs.h"
#include "store/Schema.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QAction>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

class CrossRowsEditor::Model : public QAbstractTableModel
{
public:
    struct Line
    {
        CrossRow row;
        QString key;     // part number in the store; empty for an inserted row
        bool dirty = false;
    };
    QList<Line> lines;
    // Keys of removed rows that came from the store; rows inserted and removed before saving never
    // reach this list.
    QList<QString> deleted;

    void append(const Line &line)
    {
        const int r = rowCount();
        beginInsertRows({}, r, r);
        lines.append(line);
        endInsertRows();
    }
    void removeLine(int r)
    {
        beginRemoveRows({}, r, r);
        lines.removeAt(r);
        endRemoveRows();
    }
    void reset(const QList<Line> &fresh)
    {
        beginResetModel();
        lines = fresh;
        deleted.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(lines.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 3; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char *cols[] = {"PartNumber", "ShortPartNumber", "CrossNumber"};
        // Labels come from the schema's names for the cross table's columns; section stays within
        // 0..2 from columnCount.
        return Schema::label(QStringLiteral("cross"), QString::fromLatin1(cols[section]));
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const CrossRow &r = lines[i.row()].row;
        return i.column() == 0 ? r.partNumber : i.column() == 1 ? r.shortNumber : r.crossNumber;
    }
    Qt::ItemFlags flags(const QModelIndex &i) const override
    {
        return QAbstractTableModel::flags(i) | Qt::ItemIsEditable;
    }
    bool setData(const QModelIndex &i, const QVariant &v, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        CrossRow &r = lines[i.row()].row;
        // Every edit is trimmed and upper-cased: " ab-12 " becomes "AB-12".
        const QString text = v.toString().trimmed().toUpper();
        if (i.column() == 0) {
            r.partNumber = text;
            // The short number is derived only while it is empty. "AB-12" gives "AB12" on a new
            // row, but a later part-number edit keeps the earlier short number.
            if (r.shortNumber.isEmpty())
                r.shortNumber = ShortNumber::reduce(text);
        } else if (i.column() == 1) {
            r.shortNumber = text;
        } else {
            r.crossNumber = text;
        }
        // Any edit marks the row dirty even if the text is unchanged, and the whole row is
        // repainted.
        lines[i.row()].dirty = true;
        emit dataChanged(index(i.row(), 0), index(i.row(), 2));
        return true;
    }
    bool pending() const
    {
        if (!deleted.isEmpty())
            return true;
        for (const Line &l : lines)
            if (l.dirty)
                return true;
        return false;
    }
};

CrossRowsEditor::CrossRowsEditor(Store &store, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_model(new Model)
    , m_view(new QTableView(this))
{
    // The model is built without a parent and attached here, so the widget deletes it.
    m_model->setParent(this);
    m_view->setObjectName(QStringLiteral("DBGridCross"));
    m_view->setModel(m_model);
    new ColumnSizer(m_view, {0});
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *bar = new QToolBar(this);
    auto make = [&](const QString &text, const QString &tip) {
        QAction *a = bar->addAction(text);
        a->setToolTip(tip);
        a->setStatusTip(tip);
        return a;
    };
    actFirst = make(QStringLiteral("|<"), QStringLiteral("Первая запись"));
    actLast = make(QStringLiteral(">|"), QStringLiteral("Последняя запись"));
    actInsert = make(QStringLiteral("+"), QStringLiteral("Вставить запись"));
    actDelete = make(QStringLiteral("-"), QStringLiteral("Удалить запись"));
    actEdit = make(QStringLiteral("▲"), QStringLiteral("Изменить запись"));
    actPost = make(QStringLiteral("✓"), QStringLiteral("Сохранить изменения"));
    actCancel = make(QStringLiteral("✗"), QStringLiteral("Отменить изменения"));
    connect(actFirst, &QAction::triggered, this, [this] { if (m_model->rowCount()) m_view->selectRow(0); });
    connect(actLast, &QAction::triggered, this, [this] { if (m_model->rowCount()) m_view->selectRow(m_model->rowCount() - 1); });
    connect(actInsert, &QAction::triggered, this, [this] {
        const int r = m_model->rowCount();
        // A new line takes the shown group number, an empty key and dirty set, so the next post
        // inserts it.
        m_model->append({CrossRow{{}, {}, m_number}, {}, true});
        m_view->setCurrentIndex(m_model->index(r, 0));
        m_view->edit(m_model->index(r, 0));
        updateActions();
    });
    connect(actDelete, &QAction::triggered, this, [this] {
        const int r = m_view->currentIndex().row();
        if (r < 0 || r >= m_model->rowCount())
            return;
        if (!m_dialogs.question(this, QStringLiteral("Удалить запись?")))
            return;
        const QString key = m_model->lines[r].key;
        m_model->removeLine(r);
        if (!key.isEmpty())
            m_model->deleted << key;
        // Deleting saves at once, taking any other pending edits with it.
        post();
    });
    connect(actEdit, &QAction::triggered, this, [this] {
        if (m_view->currentIndex().isValid())
            m_view->edit(m_view->currentIndex());
    });
    connect(actPost, &QAction::triggered, this, &CrossRowsEditor::post);
    connect(actCancel, &QAction::triggered, this, &CrossRowsEditor::cancel);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &CrossRowsEditor::updateActions);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_view);
    updateActions();
}

QString CrossRowsEditor::currentPartNumber() const
{
    const int r = m_view->currentIndex().row();
    // Returns the stored key, not the edited text, so an unsaved row gives an empty string and
    // edits show only after saving.
    return r >= 0 && r < m_model->rowCount() ? m_model->lines[r].key : QString();
}

void CrossRowsEditor::showNumber(const QString &crossNumber)
{
    m_number = crossNumber;
    cancel();
}

void CrossRowsEditor::cancel()
{
    QList<Model::Line> fresh;
    // With no group number the grid is emptied without a query; a failed read shows the error and
    // leaves the grid empty.
    if (!m_number.isEmpty()) {
        try {
            for (const CrossRow &r : CrossRows::ofNumber(m_store, m_number))
                fresh.append({r, r.partNumber, false});
        } catch (const StoreError &e) {
            m_dialogs.error(this, e.message());
        }
    }
    m_model->reset(fresh);
    updateActions();
}

void CrossRowsEditor::post()
{
    try {
        Transaction tx(m_store);
        // Deletions go first, then dirty lines: an empty key inserts, otherwise the row stored
        // under the key is updated.
        for (const QString &key : m_model->deleted)
            CrossRows::remove(m_store, key, m_userName);
        for (Model::Line &l : m_model->lines) {
            if (!l.dirty)
                continue;
            if (l.key.isEmpty())
                CrossRows::insert(m_store, l.row, m_userName);
            else
                CrossRows::update(m_store, l.key, l.row, m_userName);
        }
        tx.commit();
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        // On error the model is left as it was, so the user's edits survive for another try.
        return;
    }
    cancel(); // re-read what the store now holds
    emit changed();
}

void CrossRowsEditor::updateActions()
{
    const bool pending = m_model->pending();
    actPost->setEnabled(pending);
    actCancel->setEnabled(pending);
    // Runs on dataChanged and after every reset or insert, so the buttons follow both edits and
    // re-reads.
    actDelete->setEnabled(m_model->rowCount() > 0);
}
