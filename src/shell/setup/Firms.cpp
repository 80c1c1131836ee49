/*
 * Reads and writes the single settings row, and copies a firm between it and the owners directory.
 * Each column name placed in SQL text first passes checkedIdent against the schema. Values are
 * bound by position (p0, p1, ...) with their schema column type. Every change first checks the
 * level through canEditFirm. The two copy operations rewrap store errors with failedText and let
 * UserError through unchanged.
 */
#include "shell/setup/Firms.h"

#include "shell/UserLevel.h"
#include "store/RowWriter.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

namespace {

// Taken from the schema, so reading and copying follow any column the settings table gains.
QStringList allFirmColumns()
{
    return Schema::require(QStringLiteral("settings")).columnNames();
}

// Column names of the settings row are pasted into statements only after this check.
QString checkedIdent(Store &store, const QString &column)
{
    // column() returns null for a name the schema does not know.
    const ColumnDef *c = Schema::require(QStringLiteral("settings")).column(column);
    if (!c)
        throw StoreError(QStringLiteral("Неизвестный столбец settings.%1").arg(column));
    // The dialect quotes the schema's own spelling of the column name.
    return store.dialect().ident(c->name);
}

void requireFirmEditor(const QString &level)
{
    // Uses the same gate as the Firms page; managers and unknown levels are refused.
    if (!Firms::canEditFirm(level))
        throw UserError(QStringLiteral("Реквизиты фирмы может изменять только бухгалтер, директор или администратор"));
}

void bindValues(SqlQuery &q, const QStringList &columns, const FirmValues &values)
{
    const TableDef &t = Schema::require(QStringLiteral("settings"));
    // The i-th column binds placeholder p<i>, matching the numbering setList writes; a column
    // missing from values binds a default QVariant.
    for (int i = 0; i < columns.size(); ++i) {
        // Never null here, because every caller runs setList first and setList throws on an
        // unknown column.
        const ColumnDef *c = t.column(columns[i]);
        const QVariant v = values.value(columns[i]);
        // Amounts arrive as Money or as the stored ten-thousandths; formatted text would be stored as text.
        if (c->type == ColumnType::Money && v.metaType().id() == QMetaType::QString)
            throw StoreError(QStringLiteral("Неверная сумма в столбце settings.%1: %2").arg(c->name, v.toString()));
        q.bindAs(QStringLiteral("p%1").arg(i), c->type, v);
    }
}

QString setList(Store &store, const QStringList &columns)
{
    QStringList sets;
    // For example, columns NDS and ID give "<NDS> = :p0, <ID> = :p1", with quoting by the dialect.
    for (int i = 0; i < columns.size(); ++i)
        sets << QStringLiteral("%1 = :p%2").arg(checkedIdent(store, columns[i])).arg(i);
    return sets.join(QStringLiteral(", "));
}

} // namespace

bool Firms::canEditFirm(const QString &level)
{
    return UserLevel::may(level, UserLevel::Right::setupPageFirms);
}

const QStringList &Firms::commonColumns()
{
    static const QStringList c = {QStringLiteral("ID"),      QStringLiteral("NAMESHORT"), QStringLiteral("NAMELONG1"),
                                  QStringLiteral("NAMELONG2"), QStringLiteral("ADRES"),   QStringLiteral("PHONES"),
                                  QStringLiteral("BANK"),    QStringLiteral("MFO"),       QStringLiteral("ZKPO"),
                                  QStringLiteral("RR"),      QStringLiteral("RR_PDV"),    QStringLiteral("COD_NDS"),
                                  QStringLiteral("COD_SVID"), QStringLiteral("SKLAD")};
    return c;
}

const QStringList &Firms::parameterColumns()
{
    static const QStringList c = {QStringLiteral("DISCOUNTLIMIT"), QStringLiteral("NDS"),
                                  QStringLiteral("TRANSPRASH_W_NDS")};
    return c;
}

const QStringList &Firms::activatedColumns()
{
    static const QStringList c = {
        QStringLiteral("ID"),     QStringLiteral("NAMESHORT"), QStringLiteral("NAMELONG1"), QStringLiteral("NAMELONG2"),
        QStringLiteral("ADRES"),  QStringLiteral("PHONES"),    QStringLiteral("ZKPO"),      QStringLiteral("RR"),
        QStringLiteral("BANK"),   QStringLiteral("MFO"),       QStringLiteral("COD_NDS"),   QStringLiteral("COD_SVID"),
        QStringLiteral("RR_PDV"), QStringLiteral("SKLAD"),     QStringLiteral("NDS"),       QStringLiteral("DISCOUNTLIMIT"),
        QStringLiteral("TRANSPRASH_W_NDS")};
    return c;
}

QString Firms::failedText(const QString &engineMessage)
{
    return QStringLiteral("Ошибка обновления данных. Операция отменена.\r\r") + engineMessage;
}

FirmValues Firms::readSettings(Store &store)
{
    QStringList idents;
    const QStringList cols = allFirmColumns();
    // Each column is checked and quoted before it is joined into the SELECT.
    for (const QString &c : cols)
        idents << checkedIdent(store, c);
    SqlQuery q(store, QStringLiteral("SELECT %1 FROM settings").arg(idents.join(QStringLiteral(", "))));
    q.exec();
    FirmValues v;
    // An empty settings table yields an empty map rather than an error; only the first row is
    // read.
    if (q.next())
        for (int i = 0; i < cols.size(); ++i)
            v.insert(cols[i], q.value(i));
    return v;
}

void Firms::saveSettings(Store &store, const QString &level, const FirmValues &values)
{
    requireFirmEditor(level);
    QStringList cols;
    // A single key outside the two page lists rejects the whole save before anything is written.
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!commonColumns().contains(it.key()) && !parameterColumns().contains(it.key()))
            throw StoreError(QStringLiteral("Столбец settings.%1 не изменяется на этой странице").arg(it.key()));
        cols << it.key();
    }
    // An empty map writes nothing.
    if (cols.isEmpty())
        return;
    // The UPDATE has no WHERE, so it writes every settings row.
    SqlQuery q(store, QStringLiteral("UPDATE settings SET ") + setList(store, cols));
    // Runs after setList, which has already validated every column.
    bindValues(q, cols, values);
    q.exec();
}

bool Firms::commonToOwners(Store &store, const QString &level)
{
    requireFirmEditor(level);
    try {
        // The read, the lookup and the write run under one Transaction; commit is reached only if
        // none of them throws.
        Transaction tx(store);
        const FirmValues active = readSettings(store);
        const QStringList cols = allFirmColumns();
        // The directory row is matched on the short name alone.
        SqlQuery find(store, QStringLiteral("SELECT COUNT(*) AS N FROM owners WHERE NAMESHORT = :n"));
        find.bind(QStringLiteral("n"), active.value(QStringLiteral("NAMESHORT"))).exec();
        const bool exists = find.next() && find.integer(QStringLiteral("N")) > 0;
        if (exists) {
            // Every schema column is copied, counters included, into the matching owners row.
            SqlQuery q(store, QStringLiteral("UPDATE owners SET %1 WHERE NAMESHORT = :key").arg(setList(store, cols)));
            bindValues(q, cols, active);
            q.bind(QStringLiteral("key"), active.value(QStringLiteral("NAMESHORT")));
            q.exec();
        } else {
            Row row;
            for (const QString &c : cols)
                row.append({c, active.value(c)});
            // No match, so the active row becomes a new directory row, and the function returns
            // true.
            RowWriter::insert(store, QStringLiteral("owners"), row);
        }
        tx.commit();
        return !exists;
    } catch (const UserError &) {
        throw;
    } catch (const StoreError &e) {
        throw StoreError(failedText(e.message()));
    }
}

void Firms::ownersToCommon(Store &store, const QString &level, const FirmValues &firm)
{
    requireFirmEditor(level);
    try {
        // Only the activated columns are copied, so the document counters in settings keep their
        // values.
        const QStringList &cols = activatedColumns();
        SqlQuery q(store, QStringLiteral("UPDATE settings SET ") + setList(store, cols));
        // A column absent from firm binds a default QVariant into that column.
        bindValues(q, cols, firm);
        q.exec();
    } catch (const UserError &) {
        throw;
    } catch (const StoreError &e) {
        throw StoreError(failedText(e.message()));
    }
}
