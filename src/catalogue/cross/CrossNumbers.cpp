#include "catalogue/cross/CrossNumbers.h"

#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

namespace {

// Any constant shared by all workstations; it names the lock that serialises allocations on PostgreSQL.
constexpr qint64 AllocationLockKey = 0x4458435253; // "DXCRS"

} // namespace

qint64 CrossNumbers::allocationLockKey() { return AllocationLockKey; }

QString CrossNumbers::format(qint64 number)
{
    // Filled digit by digit: a large price list formats hundreds of thousands of new numbers.
    if (number < 0 || number > 9999999999LL)
        return QStringLiteral("%1").arg(number, 10, 10, QLatin1Char('0'));
    QString text(10, Qt::Uninitialized);
    QChar *digits = text.data();
    for (int i = 9; i >= 0; --i) {
        digits[i] = QChar(char16_t(u'0' + number % 10));
        number /= 10;
    }
    return text;
}

qint64 CrossNumbers::parse(const QString &text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

qint64 CrossNumbers::last(Store &store)
{
    // Ten-digit texts order like their numbers; the index on CROSSNUMBER answers this at once.
    SqlQuery q(store, QStringLiteral("SELECT MAX(CROSSNUMBER) AS M FROM \"cross\""));
    q.exec();
    if (!q.next() || q.isNull(QStringLiteral("M")))
        return 0;
    return qMax<qint64>(0, parse(q.text(QStringLiteral("M"))));
}

CrossNumbers::CrossNumbers(Store &store)
    : m_store(store)
{
}

QString CrossNumbers::next()
{
    if (!m_store.inTransaction())
        throw StoreError(QStringLiteral("Номер замены выделяется только внутри транзакции"));
    if (m_store.engine() == Engine::Postgres) {
        SqlQuery lock(m_store, QStringLiteral("SELECT pg_advisory_xact_lock(:k)"));
        lock.bind(QStringLiteral("k"), qlonglong(AllocationLockKey)).exec();
        while (lock.next()) {
        }
    }
    const qint64 n = qMax(last(m_store), m_lastGiven) + 1;
    if (n > Highest)
        throw UserError(QStringLiteral("Исчерпаны номера замен: достигнут номер %1").arg(format(Highest)));
    m_lastGiven = n;
    return format(n);
}
