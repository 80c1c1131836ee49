#include "purchasing/SupplierOrders.h"

#include "files/ExchangeFileWriter.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/RecnoChunks.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"
#include "store/UnitState.h"
#include "store/UnitTransitions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <memory>
#include <vector>

namespace {

const QString ruler = QStringLiteral("======================+=======");

struct SupplierBatch
{
    QString supplier;
    QList<QPair<QString, int>> parts;
    QList<qint64> recnos;
};

// PostgreSQL locks the rows read; SQLite's write transaction already holds the whole file.
QString lockClause(Store &store)
{
    return store.engine() == Engine::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
}

// An order file is written under "<name>.part" and made durable before the store commits the run, and
// renamed to its name only after: a run cut off in between leaves a ".part" file that the store's rows
// decide about. The next run finishes what the store committed and drops what it never did, so no sent
// order is lost and none is sent twice.
const QString pendingSuffix = QStringLiteral(".part");

void settlePending(Store &store, const QDir &dir)
{
    const QStringList pending = dir.entryList({QStringLiteral("*") + pendingSuffix}, QDir::Files, QDir::Name);
    if (pending.isEmpty())
        return;
    SqlQuery sent(store, QStringLiteral("SELECT COUNT(*) AS N FROM sendorders WHERE FILE = :sFile AND STATE = :sState"));
    for (const QString &name : pending) {
        const QString file = name.chopped(pendingSuffix.size());
        sent.bind(QStringLiteral("sFile"), file).bind(QStringLiteral("sState"), QStringLiteral("F")).exec();
        const bool committed = sent.next() && sent.integer(QStringLiteral("N")) > 0;
        sent.raw().finish();
        if (committed && !QFileInfo::exists(dir.filePath(file))) {
            if (!QFile::rename(dir.filePath(name), dir.filePath(file)))
                throw StoreError(QStringLiteral("Не удалось переименовать %1 в %2").arg(name, file));
        } else {
            QFile::remove(dir.filePath(name));
        }
    }
}

void removeAll(const QStringList &files)
{
    for (const QString &f : files)
        QFile::remove(f);
}

} // namespace

int DispatchResult::units() const
{
    int n = 0;
    for (const SentOrder &o : orders)
        n += o.units;
    return n;
}

QString SupplierOrders::question() { return QStringLiteral("Вы хотите выгрузить заказы поставщикам?"); }
QString SupplierOrders::noDataText() { return QStringLiteral("Нет данных для формирования заказа."); }
QString SupplierOrders::doneText() { return QStringLiteral("Выгрузка заказов завершена."); }

QString SupplierOrders::failedText(const QString &error)
{
    return QStringLiteral("Формирование заказов прервано.\r") + error;
}

QString SupplierOrders::refusedText()
{
    return QStringLiteral("Выгрузка заказов поставщикам доступна только менеджеру, директору и администратору");
}

QString SupplierOrders::fileName(const QDate &date, qint64 id)
{
    return QStringLiteral("%1%2.txt")
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(QString::number(id, 16).toUpper().rightJustified(6, QLatin1Char('0')));
}

QStringList SupplierOrders::fileLines(const QString &company, const QString &userName, const QString &ic,
                                      const QString &orderId, const QString &supplier,
                                      const QList<QPair<QString, int>> &parts)
{
    // The supplier's reader takes the values up to the line's end and the part by its columns: a TAB in a
    // value is a blank like the writer makes of line breaks.
    const auto clean = ExchangeFileWriter::cleanField;
    QStringList out{QStringLiteral("[INFO]"),
                    QStringLiteral("Company=") + clean(company),
                    QStringLiteral("UserName=") + clean(userName),
                    QStringLiteral("IC=") + clean(ic),
                    QStringLiteral("OrderID=") + clean(orderId),
                    QStringLiteral("OrderTo=") + clean(supplier),
                    QStringLiteral("[ORDER]"),
                    ruler};
    for (const auto &[part, quantity] : parts)
        out << clean(part).leftJustified(23) + QString::number(quantity).leftJustified(7);
    out << ruler;
    return out;
}

DispatchResult SupplierOrders::dispatch(Store &store, const ActingUser &user, const QString &ordersDir,
                                        const QDateTime &now, const Progress &progress)
{
    if (user.name.isEmpty() || !UserLevel::may(user.level, QStringLiteral("actSendOrders")))
        throw UserError(refusedText());
    const QDir dir(ordersDir);
    if (!dir.exists())
        throw UserError(QStringLiteral("Нет каталога заказов:\r%1").arg(QDir::toNativeSeparators(ordersDir)));

    settlePending(store, dir);

    Transaction tx(store);
    QString company, ic;
    {
        SqlQuery s(store, QStringLiteral("SELECT NAMESHORT, ZKPO FROM settings"));
        s.exec();
        if (s.next()) {
            company = s.text(QStringLiteral("NAMESHORT"));
            ic = s.text(QStringLiteral("ZKPO"));
        }
    }
    // The units written are locked until the commit: whatever another workstation adds meanwhile is not
    // in this list and waits in "Z" for the next run.
    QList<SupplierBatch> batches;
    {
        const UnitState::StateSet &toSend = UnitState::sentToSuppliers();
        SqlQuery q(store, QStringLiteral("SELECT RECNO, SUPPLIER, PARTNUMBER FROM skltovar WHERE STATE IN (%1) "
                                         "ORDER BY SUPPLIER, PARTNUMBER, RECNO")
                              .arg(toSend.placeholders())
                          + lockClause(store));
        toSend.bind(q);
        q.exec();
        while (q.next()) {
            const QString supplier = q.text(QStringLiteral("SUPPLIER"));
            const QString part = q.text(QStringLiteral("PARTNUMBER"));
            if (batches.isEmpty() || batches.last().supplier != supplier)
                batches.append(SupplierBatch{supplier, {}, {}});
            SupplierBatch &b = batches.last();
            if (b.parts.isEmpty() || b.parts.last().first != part)
                b.parts.append({part, 0});
            ++b.parts.last().second;
            b.recnos << q.value(0).toLongLong();
        }
    }
    DispatchResult result;
    if (batches.isEmpty())
        return result;

    // Each file stays under its pending name until the rows and units are committed; a writer that is
    // dropped before then takes its file away.
    std::vector<std::unique_ptr<ExchangeFileWriter>> writers;
    QStringList pendingFiles;
    // One statement each for the order rows, their file names and the units, whatever the number of
    // suppliers and units: a workstation far from the server waits for a handful of round trips.
    QHash<QString, qint64> ids;
    {
        BoundRows directions(store,
                             {{QStringLiteral("N"), ColumnType::Long},
                              {QStringLiteral("DIRECTION"), ColumnType::Text}});
        for (int i = 0; i < batches.size(); ++i)
            directions.append({i, batches[i].supplier});
        SqlQuery insert(store,
                        QStringLiteral("INSERT INTO sendorders (DIRECTION, DATA, USERNAME, STATE) "
                                       "SELECT v.DIRECTION, %1, %2, %3 FROM (%4) v ORDER BY v.N "
                                       "RETURNING ID, DIRECTION")
                            .arg(typedParameter(store, QStringLiteral("tNow"), ColumnType::Timestamp),
                                 typedParameter(store, QStringLiteral("sUser"), ColumnType::Text),
                                 typedParameter(store, QStringLiteral("sState"), ColumnType::Text),
                                 directions.select()));
        directions.bind(insert);
        insert.bind(QStringLiteral("tNow"), now)
            .bind(QStringLiteral("sUser"), user.name)
            .bind(QStringLiteral("sState"), QStringLiteral("E"))
            .exec();
        while (insert.next())
            ids.insert(insert.text(QStringLiteral("DIRECTION")), insert.integer(QStringLiteral("ID")));
    }
    BoundRows files(store,
                    {{QStringLiteral("ID"), ColumnType::Long}, {QStringLiteral("FILE"), ColumnType::Text}});
    QList<qint64> units;
    for (const SupplierBatch &b : batches) {
        SentOrder o;
        o.supplier = b.supplier;
        if (!ids.contains(b.supplier))
            throw StoreError(QStringLiteral("Не получен номер заказа поставщику %1").arg(b.supplier));
        o.id = ids.value(b.supplier);
        o.file = fileName(now.date(), o.id);
        const QString target = dir.filePath(o.file);
        // Identifiers are never given out twice, so a file of this name is not ours: a sent order is
        // never overwritten.
        if (QFileInfo::exists(target))
            throw UserError(QStringLiteral("В каталоге заказов уже есть файл %1.\rОтправленный заказ не "
                                           "перезаписывается: уберите файл из каталога и повторите выгрузку.")
                                .arg(o.file));
        writers.push_back(std::make_unique<ExchangeFileWriter>(target + pendingSuffix));
        const QString orderId = QFileInfo(o.file).completeBaseName();
        for (const QString &line : fileLines(company, user.name, ic, orderId, b.supplier, b.parts))
            writers.back()->line(line);
        files.append({o.id, o.file});
        units += b.recnos;
        o.lines = int(b.parts.size());
        o.units = int(b.recnos.size());
        result.orders << o;
    }
    {
        SqlQuery done(store,
                      QStringLiteral("UPDATE sendorders SET FILE = v.FILE, STATE = :sState FROM (%1) v "
                                     "WHERE sendorders.ID = v.ID")
                          .arg(files.select()));
        files.bind(done);
        done.bind(QStringLiteral("sState"), QStringLiteral("F")).exec();
    }
    const QList<qint64> moved = UnitTransitions::apply(
        store, units,
        {UnitState::sentToSuppliers(), UnitState::State::Ordered, {}, {}, QString(), QString()});
    if (moved.size() != units.size())
        throw StoreError(QStringLiteral("Внимание! Ошибка! Колличество выгруженных позиций %1,\rа в базе "
                                        "значится %2 заказов.")
                             .arg(units.size())
                             .arg(moved.size()));
    if (progress)
        for (const SentOrder &o : result.orders)
            progress(o);
    try {
        for (const auto &w : writers) {
            w->commit();
            pendingFiles << w->path();
        }
        tx.commit();
    } catch (...) {
        removeAll(pendingFiles);
        throw;
    }

    QStringList failed;
    for (const QString &file : pendingFiles) {
        const QString target = file.chopped(pendingSuffix.size());
        if (!QFile::rename(file, target))
            failed << QStringLiteral("Ошибка записи файла %1").arg(target);
    }
    if (!failed.isEmpty())
        throw StoreError(QStringLiteral("Заказы отмечены отправленными, но не все файлы записаны:\r%1")
                             .arg(failed.join(QLatin1Char('\r'))));
    return result;
}
