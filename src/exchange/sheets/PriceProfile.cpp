/*
 * Stores the settings for reading a supplier's spreadsheet price list. These cover the sheet and
 * header row, the map from column meanings to columns, the number separators, the stock and skip
 * words, and the coefficient and currency rates. Profiles live as compact JSON in the priceprofile
 * table, keyed by trimmed name. `fromJson` normalizes what it reads, and `save` refuses any
 * profile for which `problems` reports something, then replaces the stored row inside a
 * transaction.
 */
#include "exchange/sheets/PriceProfile.h"

#include "store/Money.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QStringList PriceProfile::meanings()
{
    // There are 16 meanings in all: seven fixed ones plus WH0 to WH8.
    QStringList m = {QStringLiteral("part"),  QStringLiteral("brand"), QStringLiteral("name"),
                     QStringLiteral("group"), QStringLiteral("price"), QStringLiteral("currency"),
                     QStringLiteral("barcode")};
    for (int i = 0; i < 9; ++i)
        m << QStringLiteral("WH%1").arg(i);
    return m;
}

QString PriceProfile::meaningLabel(const QString &meaning)
{
    static const QMap<QString, QString> labels = {{QStringLiteral("part"), QStringLiteral("Номер детали")},
                                                  {QStringLiteral("brand"), QStringLiteral("Производитель")},
                                                  {QStringLiteral("name"), QStringLiteral("Наименование")},
                                                  {QStringLiteral("group"), QStringLiteral("Группа")},
                                                  {QStringLiteral("price"), QStringLiteral("Цена")},
                                                  {QStringLiteral("currency"), QStringLiteral("Валюта")},
                                                  {QStringLiteral("barcode"), QStringLiteral("Штрихкод")}};
    // Any meaning that starts with "WH" gets a warehouse label; an unknown meaning is returned as
    // it is.
    if (meaning.startsWith(QLatin1String("WH")))
        return QStringLiteral("Склад ") + meaning;
    return labels.value(meaning, meaning);
}

// Maps typed text to its canonical meaning, ignoring case and surrounding blanks, so " wh3 " gives
// "WH3"; an unknown text gives an empty string.
QString PriceProfile::meaning(const QString &typed)
{
    const QString t = typed.trimmed();
    for (const QString &m : meanings())
        if (m.compare(t, Qt::CaseInsensitive) == 0)
            return m;
    return {};
}

QString PriceProfile::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("sheet")] = sheet;
    o[QStringLiteral("headerRow")] = headerRow;
    QJsonObject cols;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        cols[it.key()] = it.value();
    o[QStringLiteral("columns")] = cols;
    o[QStringLiteral("headers")] = QJsonArray::fromStringList(headers);
    o[QStringLiteral("decimal")] = decimal;
    o[QStringLiteral("thousands")] = thousands;
    QJsonObject words;
    for (auto it = stockWords.cbegin(); it != stockWords.cend(); ++it)
        words[it.key()] = it.value();
    o[QStringLiteral("stockWords")] = words;
    o[QStringLiteral("skipWords")] = QJsonArray::fromStringList(skipWords);
    o[QStringLiteral("group")] = group;
    o[QStringLiteral("coefficient")] = coefficient;
    o[QStringLiteral("currency")] = currency;
    o[QStringLiteral("rate")] = rate;
    QJsonObject r;
    for (auto it = rates.cbegin(); it != rates.cend(); ++it)
        r[it.key()] = it.value();
    o[QStringLiteral("rates")] = r;
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

PriceProfile PriceProfile::fromJson(const QString &name, const QString &supplier, const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Any text that does not parse to a JSON object throws a UserError naming the profile.
    if (!doc.isObject())
        throw UserError(QStringLiteral("Профиль «%1» испорчен: %2").arg(name, error.errorString()));
    const QJsonObject o = doc.object();
    PriceProfile p;
    p.name = name;
    p.supplier = supplier;
    // Missing keys fall back to sheet 1 and header row 0; decimal, thousands, coefficient and rate
    // keep the values the new profile already holds.
    p.sheet = o.value(QStringLiteral("sheet")).toInt(1);
    p.headerRow = o.value(QStringLiteral("headerRow")).toInt(0);
    const QJsonObject cols = o.value(QStringLiteral("columns")).toObject();
    // Column keys are put in canonical form, and keys that name no meaning are dropped.
    for (auto it = cols.begin(); it != cols.end(); ++it)
        if (!meaning(it.key()).isEmpty())
            p.columns.insert(meaning(it.key()), it.value().toString());
    for (const QJsonValue &v : o.value(QStringLiteral("headers")).toArray())
        p.headers << v.toString();
    p.decimal = o.value(QStringLiteral("decimal")).toString(p.decimal);
    p.thousands = o.value(QStringLiteral("thousands")).toString(p.thousands);
    const QJsonObject words = o.value(QStringLiteral("stockWords")).toObject();
    for (auto it = words.begin(); it != words.end(); ++it)
        p.stockWords.insert(it.key().toLower(), it.value().toInt());
    for (const QJsonValue &v : o.value(QStringLiteral("skipWords")).toArray())
        p.skipWords << v.toString();
    p.group = o.value(QStringLiteral("group")).toString();
    p.coefficient = o.value(QStringLiteral("coefficient")).toString(p.coefficient);
    p.currency = o.value(QStringLiteral("currency")).toString();
    p.rate = o.value(QStringLiteral("rate")).toString(p.rate);
    const QJsonObject r = o.value(QStringLiteral("rates")).toObject();
    for (auto it = r.begin(); it != r.end(); ++it)
        p.rates.insert(it.key().toUpper(), it.value().toString());
    return p;
}

QStringList PriceProfile::problems() const
{
    // Every failed check is collected, not just the first, so the user sees them all at once.
    QStringList out;
    if (name.trimmed().isEmpty())
        out << QStringLiteral("не задано имя профиля");
    if (supplier.trimmed().isEmpty())
        out << QStringLiteral("не задан поставщик");
    if (columns.value(QStringLiteral("part")).trimmed().isEmpty())
        out << QStringLiteral("не указан столбец номера детали");
    if (columns.value(QStringLiteral("price")).trimmed().isEmpty())
        out << QStringLiteral("не указан столбец цены");
    if (sheet < 1)
        out << QStringLiteral("номер листа начинается с 1");
    if (headerRow < 0)
        out << QStringLiteral("номер строки заголовка не может быть отрицательным");
    const auto positive = [&](const QString &text, const QString &what) {
        // A value passes only when Money can parse it and its raw amount is above zero.
        const std::optional<Money> m = Money::tryParse(text);
        if (!m || m->raw() <= 0)
            out << QStringLiteral("%1 «%2» не является положительным числом").arg(what, text);
    };
    positive(coefficient, QStringLiteral("коэффициент"));
    positive(rate, QStringLiteral("курс"));
    for (auto it = rates.cbegin(); it != rates.cend(); ++it)
        positive(it.value(), QStringLiteral("курс ") + it.key());
    if (decimal.size() != 1)
        out << QStringLiteral("десятичный разделитель: один символ");
    // An empty thousands separator is allowed, but it must differ from the decimal one; for
    // example, "," for both fails.
    if (thousands.size() > 1 || thousands == decimal)
        out << QStringLiteral("разделитель тысяч: один символ, не совпадающий с десятичным");
    return out;
}

QList<PriceProfile> PriceProfiles::all(Store &store)
{
    QList<PriceProfile> out;
    SqlQuery q(store, QStringLiteral("SELECT NAME, SUPPLIER, SETTINGS FROM priceprofile ORDER BY NAME"));
    q.exec();
    // Because `fromJson` throws, a single broken row stops the whole list from loading.
    while (q.next())
        out << PriceProfile::fromJson(q.text(QStringLiteral("NAME")), q.text(QStringLiteral("SUPPLIER")),
                                      q.text(QStringLiteral("SETTINGS")));
    return out;
}

std::optional<PriceProfile> PriceProfiles::find(Store &store, const QString &name)
{
    SqlQuery q(store, QStringLiteral("SELECT NAME, SUPPLIER, SETTINGS FROM priceprofile WHERE NAME = :n"));
    q.bind(QStringLiteral("n"), name.trimmed()).exec();
    if (!q.next())
        return std::nullopt;
    return PriceProfile::fromJson(q.text(QStringLiteral("NAME")), q.text(QStringLiteral("SUPPLIER")),
                                  q.text(QStringLiteral("SETTINGS")));
}

void PriceProfiles::save(Store &store, const PriceProfile &profile)
{
    const QStringList problems = profile.problems();
    if (!problems.isEmpty())
        throw UserError(QStringLiteral("Профиль «%1» не сохранён: %2")
                            .arg(profile.name, problems.join(QStringLiteral("; "))));
    // Delete and insert run in one transaction, so saving under an existing name replaces that
    // row.
    Transaction tx(store);
    SqlQuery d(store, QStringLiteral("DELETE FROM priceprofile WHERE NAME = :n"));
    d.bind(QStringLiteral("n"), profile.name.trimmed()).exec();
    SqlQuery i(store,
               QStringLiteral(
                   "INSERT INTO priceprofile (NAME, SUPPLIER, SETTINGS, CHANGED) VALUES (:n, :s, :j, :t)"));
    i.bind(QStringLiteral("n"), profile.name.trimmed())
        .bind(QStringLiteral("s"), profile.supplier.trimmed().toUpper())
        .bind(QStringLiteral("j"), profile.toJson())
        .bind(QStringLiteral("t"), QDateTime::currentDateTime())
        .exec();
    tx.commit();
}

bool PriceProfiles::remove(Store &store, const QString &name)
{
    SqlQuery d(store, QStringLiteral("DELETE FROM priceprofile WHERE NAME = :n"));
    d.bind(QStringLiteral("n"), name.trimmed()).exec();
    // Returns true only when a row with that trimmed name existed and was deleted.
    return d.rowsAffected() > 0;
}
