#include "sales/DiscountFiles.h"

#include "sales/ClientDiscounts.h"
#include "sales/Clients.h"
#include "shell/Regional.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

namespace {

QByteArray encode(const QStringList &lines)
{
    QStringEncoder encoder("windows-1251");
    QByteArray out;
    for (const QString &line : lines) {
        out += encoder.encode(line);
        out += "\r\n";
    }
    return out;
}

// Left-aligned in `width` characters; a longer text is not cut (it widens its line).
QString left(const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), false); }

QString write(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StoreError(QStringLiteral("Не удалось записать файл %1:\r%2").arg(QDir::toNativeSeparators(path),
                                                                                file.errorString()));
    return path;
}

struct Firm
{
    QString code;
    QString shortName;
};

Firm firm(Store &store)
{
    SqlQuery q(store, QStringLiteral("SELECT ID, NAMESHORT FROM settings"));
    q.exec();
    if (!q.next())
        return {};
    return {q.text(QStringLiteral("ID")).trimmed(), q.text(QStringLiteral("NAMESHORT"))};
}

} // namespace

QString DiscountFiles::printoutFileName() { return QStringLiteral("discount.txt"); }

QByteArray DiscountFiles::printout(Store &store, qint64 client, const QDateTime &now)
{
    const QString rule = QStringLiteral("----------------+-----------------------------------+-----------");
    const std::optional<ClientRecord> c = Clients::find(store, client);
    QStringList lines{QStringLiteral("ПЕРЕЧЕНЬ СКИДОК на группы товаров"), QString(),
                      QStringLiteral("Клиент: ") + (c ? c->name : QString()),
                      QStringLiteral("Дата  : ") + Regional::formatDate(now.date()) + QLatin1Char(' ')
                          + Regional::formatTime(now.time()),
                      QString(), rule,
                      QStringLiteral("Код группы      |Наименование группы                |Скидка, %"), rule};
    for (const DiscountRow &r : ClientDiscounts::list(store, client))
        lines << left(r.code, 16) + QLatin1Char('|') + left(r.name, 35) + QStringLiteral("|  ")
                     + left(QString::number(r.discount), 8);
    lines << rule;
    return encode(lines);
}

QString DiscountFiles::writePrintout(Store &store, const QString &reportsDir, qint64 client, const QDateTime &now)
{
    return write(reportsDir, printoutFileName(), printout(store, client, now));
}

QString DiscountFiles::exportFileName(Store &store)
{
    const QString code = firm(store).code.toLower();
    // The firm code becomes a file name: it must stay a plain name inside the reports directory.
    if (code.isEmpty() || code.contains(QLatin1Char('/')) || code.contains(QLatin1Char('\\'))
        || code.contains(QLatin1Char(':')) || code.startsWith(QLatin1Char('.')))
        throw UserError(QStringLiteral("Код фирмы \"%1\" не годится для имени файла выгрузки. "
                                       "Исправьте его в настройках.")
                            .arg(code));
    return code + QStringLiteral(".ung");
}

QByteArray DiscountFiles::exportUng(Store &store, qint64 client, const QDate &today)
{
    const Firm f = firm(store);
    QStringList lines{QStringList{QStringLiteral("UNIGROUP"), f.code, f.shortName, Regional::formatDate(today)}.join(
        QLatin1Char('\t'))};
    SqlQuery q(store, QStringLiteral("SELECT g.EXPCODE, d.NAME, d.DISCOUNT FROM groups g, discount d "
                                     "WHERE d.CLIENT = :iClient AND d.CODE = g.CODE AND d.SUPPLIER = g.SUPPLIER "
                                     "ORDER BY g.EXPCODE"));
    q.bind(QStringLiteral("iClient"), client).exec();
    while (q.next())
        lines << f.code + QString::number(q.integer(QStringLiteral("EXPCODE"))) + QLatin1Char('\t')
                     + q.text(QStringLiteral("NAME")) + QLatin1Char('\t')
                     + QString::number(q.integer(QStringLiteral("DISCOUNT")));
    return encode(lines);
}

QString DiscountFiles::writeExport(Store &store, const QString &reportsDir, qint64 client, const QDate &today)
{
    const QString name = exportFileName(store);
    return write(reportsDir, name, exportUng(store, client, today));
}
