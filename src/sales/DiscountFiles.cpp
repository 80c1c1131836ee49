/*
 * Writes a client's group discounts to two files under the reports directory: a column-aligned
 * text printout and a firm-coded exchange file. Each hands its lines to ExchangeFileWriter, the
 * printout after building them all and the export while reading query rows, then calls commit
 * before returning the file's path.
 */
#include "sales/DiscountFiles.h"

#include "files/ExchangeFileWriter.h"
#include "sales/ClientDiscounts.h"
#include "sales/Clients.h"
#include "shell/FirmFiles.h"
#include "shell/Regional.h"
#include "shell/StartupValues.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QDir>

namespace {

// Left-aligned in `width` characters; a longer text is not cut (it widens its line). A TAB in the value
// would shift the columns after it.
QString left(const QString &text, int width)
{
    // The value is cleaned by the exchange writer before padding, so the pad counts the cleaned
    // text.
    return ExchangeFileWriter::cleanField(text).leftJustified(width, QLatin1Char(' '), false);
}

} // namespace

QString DiscountFiles::printoutFileName() { return QStringLiteral("discount.txt"); }

QString DiscountFiles::writePrintout(Store &store, const QString &reportsDir, qint64 client, const QDateTime &now)
{
    const QString rule = QStringLiteral("----------------+-----------------------------------+-----------");
    const std::optional<ClientRecord> c = Clients::find(store, client);
    // An unknown client still yields a printout, with an empty name after the label.
    QStringList lines{QStringLiteral("ПЕРЕЧЕНЬ СКИДОК на группы товаров"), QString(),
                      QStringLiteral("Клиент: ") + (c ? ExchangeFileWriter::cleanField(c->name) : QString()),
                      QStringLiteral("Дата  : ") + Regional::formatDate(now.date()) + QLatin1Char(' ')
                          + Regional::formatTime(now.time()),
                      QString(), rule,
                      QStringLiteral("Код группы      |Наименование группы                |Скидка, %"), rule};
    for (const DiscountRow &r : ClientDiscounts::list(store, client))
        lines << left(r.code, 16) + QLatin1Char('|') + left(r.name, 35) + QStringLiteral("|  ")
                     + left(QString::number(r.discount), 8);
    lines << rule;
    ExchangeFileWriter file(QDir(reportsDir).filePath(printoutFileName()));
    for (const QString &line : lines)
        file.line(line);
    file.commit();
    return file.path();
}

QString DiscountFiles::exportFileName(Store &store) { return FirmFiles::fileName(store, QStringLiteral(".ung")); }

QString DiscountFiles::writeExport(Store &store, const QString &reportsDir, qint64 client, const QDate &today)
{
    const StartupValues firm = StartupValues::read(store);
    // The trimmed firm code heads the file and prefixes every group code.
    const QString code = firm.firmId.trimmed();
    ExchangeFileWriter file(QDir(reportsDir).filePath(exportFileName(store)));
    file.fields({QStringLiteral("UNIGROUP"), code, firm.firmShortName, Regional::formatDate(today)});
    // The join keeps only discounts whose group, matched on code and supplier, exists, and orders
    // them by export code.
    SqlQuery q(store, QStringLiteral("SELECT g.EXPCODE, d.NAME, d.DISCOUNT FROM groups g, discount d "
                                     "WHERE d.CLIENT = :iClient AND d.CODE = g.CODE AND d.SUPPLIER = g.SUPPLIER "
                                     "ORDER BY g.EXPCODE"));
    q.bind(QStringLiteral("iClient"), client).exec();
    while (q.next())
        file.fields({code + QString::number(q.integer(QStringLiteral("EXPCODE"))), q.text(QStringLiteral("NAME")),
                     QString::number(q.integer(QStringLiteral("DISCOUNT")))});
    file.commit();
    return file.path();
}
