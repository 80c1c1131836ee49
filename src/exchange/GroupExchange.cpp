/*
 * Imports group and discount lists in the UNIGROUP layout and exports the store's groups.
 * inspect() reads only the first line as the header and refuses a file in another layout or
 * without a supplier code. importFile() runs inspect(), makes sure the supplier exists (adding it
 * with its name cut to the column width), then reads the file again from the top. Skipping the
 * header, it inserts or updates each group under its own Transaction inside one outer Transaction.
 * Unparsable lines and store failures are counted and written to an error log in the import
 * directory without stopping the import. exportGroups() writes every group on its own line,
 * ordered by code and supplier.
 */
#include "exchange/GroupExchange.h"

#include "exchange/PriceImport.h"
#include "exchange/UniReader.h"
#include "files/ExchangeFileWriter.h"
#include "shell/FirmFiles.h"
#include "shell/UserLevel.h"
#include "store/Schema.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QDir>

namespace {

// Frames the header row of the error log.
const QString Dashes = QStringLiteral("----+------+-------------------------------------------------------------------");

// Fields are tag, upper-cased supplier code and name, and the date text runs from the fourth field
// to the end of the line.
UngHeader parseHeader(const QByteArray &raw)
{
    QList<QByteArrayView> f;
    UniReader::split(raw, f);
    UngHeader h;
    auto at = [&](int i) { return i < f.size() ? UniReader::field(f[i]) : QString(); };
    h.tag = at(0);
    h.supplier = at(1).toUpper();
    h.name = at(2);
    if (f.size() > 3) {
        // Offset of the fourth field within the raw line, so the date text keeps any separators it
        // contains.
        const qsizetype start = f[3].data() - raw.constData();
        h.dateText = UniReader::field(QByteArrayView(raw).sliced(start));
    }
    return h;
}

// Reads the first line; false for an empty file.
bool firstLine(UniReader &reader, QByteArray &line)
{
    // The callback returns false after the first line, so reading stops there; on an empty file
    // the line is left untouched.
    bool found = false;
    reader.readLines([&](const UniLine &l) {
        line = l.raw;
        found = true;
        return false;
    });
    return found;
}

// A null value exports as an empty field instead of 0.
QString number(const QVariant &value) { return value.isNull() ? QString() : QString::number(value.toLongLong()); }

// For example, 42 → "000042".
QString logNumber(qint64 n) { return QString::number(n).rightJustified(6, QLatin1Char('0')); }

} // namespace

UngLine UngLine::parse(const QByteArray &raw)
{
    QList<QByteArrayView> f;
    UniReader::split(raw, f);
    UngLine l;
    // A line is valid only with at least two fields, a first field of at least two bytes and a
    // non-blank code.
    if (f.size() < 2 || f[0].size() < 2)
        return l;
    l.code = UniReader::field(f[0]).toUpper();
    // A code of blanks alone names no group.
    if (l.code.isEmpty())
        return l;
    l.valid = true;
    l.name = UniReader::field(f[1]);
    if (f.size() > 2) {
        const qsizetype start = f[2].data() - raw.constData();
        // The discount is the third field to the end of the line. Only all-digit text is taken;
        // otherwise hasDiscount stays false.
        const QString text = UniReader::field(QByteArrayView(raw).sliced(start));
        bool digits = !text.isEmpty();
        for (QChar c : text)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits) {
            l.hasDiscount = true;
            // Any number of digits: a value beyond 99 is 99, however long its text.
            QString value = text;
            // Leading zeros are stripped down to one digit: "007" → "7" and "000" → "0".
            while (value.size() > 1 && value.startsWith(QLatin1Char('0')))
                value.remove(0, 1);
            // "150" has three characters and gives 99, "85" gives 85, and "0000123" becomes "123"
            // and gives 99.
            l.discount = value.size() > 2 ? 99 : qMin(99, value.toInt());
        }
    }
    return l;
}

QString UngImportResult::supplierMessage() const { return PriceImportResult::supplierAddedMessage(supplierName); }

QString GroupExchange::notUniGroupText()
{
    return QStringLiteral("Выбранный файл не содержит\rгрупп/скидок в формате UNIGROUP !");
}

QString GroupExchange::questionText(const UngHeader &header)
{
    return QStringLiteral("Хотите загрузить группы/скидки ?\r\rПоставщик: ") + header.name
        + QStringLiteral("\rДата актуальности: ") + header.dateText;
}

QString GroupExchange::waitText() { return QStringLiteral("Загрузка групп. Ожидайте..."); }
QString GroupExchange::exportQuestionText() { return QStringLiteral("Вы хотите выгрузить свои группы товара ?"); }
QString GroupExchange::exportWaitText() { return QStringLiteral("Выгрузка групп. Ожидайте..."); }
QString GroupExchange::importRefusedText()
{
    return QStringLiteral("Загрузка групп и скидок доступна только менеджеру, директору и администратору");
}
QString GroupExchange::exportRefusedText()
{
    return QStringLiteral("Выгрузка групп товара доступна только директору и администратору");
}
QString GroupExchange::errorLogName() { return QStringLiteral("errors_g.log"); }
QString GroupExchange::defaultName(const QString &code) { return QStringLiteral("Автозапчасти ") + code; }

UngHeader GroupExchange::inspect(const QString &file)
{
    UniReader reader(file);
    reader.open();
    QByteArray line;
    firstLine(reader, line);
    const UngHeader h = parseHeader(line);
    // A file whose header is not recognised is refused before the log is created or anything is
    // written.
    if (!h.isUniGroup())
        throw UserError(notUniGroupText());
    if (h.supplier.isEmpty())
        throw UserError(QStringLiteral("В заголовке файла групп/скидок не указан код поставщика"));
    return h;
}

UngImportResult GroupExchange::importFile(Store &store, const QString &level, const QString &file,
                                          const QString &importDir)
{
    if (!UserLevel::may(level, QStringLiteral("actImportUNG")))
        throw UserError(importRefusedText());
    const UngHeader header = inspect(file);
    // Created before the transaction; the log is committed only after the groups, so an import
    // that throws keeps no log.
    ExchangeFileWriter log(QDir(importDir).filePath(errorLogName()));
    log.line(Dashes);
    log.line(QStringLiteral("Err#|Line# |Contents"));
    log.line(Dashes);

    UngImportResult result;
    // The outer transaction covers the supplier insert and every group, and commits once at the
    // end.
    Transaction tx(store);
    {
        SqlQuery s(store, QStringLiteral("SELECT NAME FROM supplier WHERE SUPPLIER = :sSupplier"));
        s.bind(QStringLiteral("sSupplier"), header.supplier).exec();
        if (s.next()) {
            result.supplierName = s.text(QStringLiteral("NAME"));
        } else {
            // The directory's name column is narrower than a header may be: the name is cut to fit, as the
            // price list import does, rather than refusing the whole file for it.
            result.supplierName = header.name.left(Schema::require(QStringLiteral("supplier")).column(QStringLiteral("NAME"))->width);
            SqlQuery a(store, QStringLiteral("INSERT INTO supplier (SUPPLIER, NAME) VALUES (:sSupplier, :sName)"));
            a.bind(QStringLiteral("sSupplier"), header.supplier).bind(QStringLiteral("sName"), result.supplierName).exec();
            result.supplierAdded = true;
        }
    }

    SqlQuery find(store, QStringLiteral("SELECT NAME FROM groups WHERE CODE = :sCode AND SUPPLIER = :sSupplier"));
    SqlQuery insert(store, QStringLiteral("INSERT INTO groups (CODE, SUPPLIER, NAME, DISCOUNT) "
                                          "VALUES (:sCode, :sSupplier, :sName, :iDiscount)"));
    SqlQuery rename(store, QStringLiteral("UPDATE groups SET NAME = :sName WHERE CODE = :sCode AND SUPPLIER = :sSupplier"));
    SqlQuery discount(store, QStringLiteral("UPDATE groups SET DISCOUNT = :iDiscount "
                                            "WHERE CODE = :sCode AND SUPPLIER = :sSupplier"));

    // A second reader starts again from the top, and the header is skipped by its line number.
    UniReader reader(file);
    reader.open();
    reader.readLines([&](const UniLine &raw) {
        if (raw.number == 1)
            return true; // the header
        // Data lines are numbered from 1, so the file's second line is logged as 000001.
        // result.lines ends as the count of data lines.
        const qint64 number = raw.number - 1;
        result.lines = number;
        const UngLine l = UngLine::parse(raw.raw);
        if (!l.valid) {
            ++result.errors;
            // Code 0001 marks a line that could not be parsed and 0002 a store failure.
            log.line(QStringLiteral("0001|") + logNumber(number) + QLatin1Char('|') + UniReader::decode(raw.raw));
            return true;
        }
        try {
            // Each line has its own Transaction inside the outer one; its commit is reached only
            // if every statement succeeds.
            Transaction line(store);
            find.bind(QStringLiteral("sCode"), l.code).bind(QStringLiteral("sSupplier"), header.supplier).exec();
            const bool found = find.next();
            find.raw().finish();
            if (found) {
                // For an existing group, a blank name keeps the stored name and a missing discount
                // keeps the stored discount.
                if (!l.name.isEmpty())
                    rename.bind(QStringLiteral("sName"), l.name)
                        .bind(QStringLiteral("sCode"), l.code)
                        .bind(QStringLiteral("sSupplier"), header.supplier)
                        .exec();
                if (l.hasDiscount)
                    discount.bind(QStringLiteral("iDiscount"), l.discount)
                        .bind(QStringLiteral("sCode"), l.code)
                        .bind(QStringLiteral("sSupplier"), header.supplier)
                        .exec();
                ++result.updated;
            } else {
                // A new group with a blank name is named by defaultName(); with no discount in the
                // line, l.discount's default value is written.
                insert.bind(QStringLiteral("sCode"), l.code)
                    .bind(QStringLiteral("sSupplier"), header.supplier)
                    .bind(QStringLiteral("sName"), l.name.isEmpty() ? defaultName(l.code) : l.name)
                    .bind(QStringLiteral("iDiscount"), l.discount)
                    .exec();
                ++result.added;
            }
            line.commit();
        } catch (const StoreError &e) {
            ++result.errors;
            log.line(QStringLiteral("0002|") + logNumber(number) + QLatin1Char('|') + UniReader::decode(raw.raw)
                     + QStringLiteral(" --> ") + e.message());
        }
        return true;
    }, {}, nullptr, 0);
    // The groups are committed before the log is kept.
    tx.commit();
    log.commit();
    return result;
}

QString GroupExchange::exportFileName(Store &store) { return FirmFiles::fileName(store, QStringLiteral("_grp.txt")); }

QString GroupExchange::exportGroups(Store &store, const QString &level, const QString &dir)
{
    if (!UserLevel::may(level, QStringLiteral("actExportGroup")))
        throw UserError(exportRefusedText());
    // The file name comes from FirmFiles with the "_grp.txt" ending.
    ExchangeFileWriter file(QDir(dir).filePath(exportFileName(store)));
    SqlQuery q(store, QStringLiteral("SELECT CODE, SUPPLIER, NAME, DISCOUNT, EXPCODE FROM groups ORDER BY CODE, SUPPLIER"));
    q.exec();
    while (q.next())
        file.fields({q.text(QStringLiteral("CODE")), q.text(QStringLiteral("SUPPLIER")), q.text(QStringLiteral("NAME")),
                     number(q.value(QStringLiteral("DISCOUNT"))), number(q.value(QStringLiteral("EXPCODE")))});
    file.commit();
    // The written file's path is returned to the caller.
    return file.path();
}
