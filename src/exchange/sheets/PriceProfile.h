#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class Store;

// How one supplier's own price list layout maps onto the price fields. Columns are named by letter ("C")
// or by the text of their header cell ("Цена, руб"), so a list whose columns move keeps loading.
struct PriceProfile
{
    QString name;
    QString supplier;
    int sheet = 1;     // from 1
    int headerRow = 0; // from 1; 0: the first row that holds the header texts the columns are named by
    // Meaning -> letter or header text. Meanings: part, brand, name, group, price, currency, WH0 … WH8.
    QMap<QString, QString> columns;
    QStringList headers; // the header row as last loaded: a file whose header row matches picks this profile
    QString decimal = QStringLiteral(",");
    QString thousands = QStringLiteral(" ");
    QMap<QString, int> stockWords; // lower-cased word -> the quantity it counts as
    QStringList skipWords;         // a row with a cell equal to one of these is not a price line
    QString group;                 // the group code when neither a group nor a brand column is mapped
    QString coefficient = QStringLiteral("1"); // as in a UNI list: retail = list price × coefficient
    QString currency;                          // the list's currency when no currency column says otherwise
    QString rate = QStringLiteral("1");
    QMap<QString, QString> rates; // currency code (upper case) -> rate, for a currency column

    static QStringList meanings();
    static QString meaningLabel(const QString &meaning);
    // Normalizes a meaning as typed ("wh3" -> "WH3", "Part" -> "part"); empty when unknown.
    static QString meaning(const QString &typed);

    QString toJson() const;
    // Throws UserError on a text that is not a profile.
    static PriceProfile fromJson(const QString &name, const QString &supplier, const QString &json);
    // The problems that keep the profile from loading anything: no part or price column, bad numbers.
    QStringList problems() const;
};

// The profiles kept in the store (table priceprofile).
namespace PriceProfiles {
QList<PriceProfile> all(Store &store);
std::optional<PriceProfile> find(Store &store, const QString &name);
// Inserts or replaces the profile by its name; throws UserError for a profile with problems.
void save(Store &store, const PriceProfile &profile);
bool remove(Store &store, const QString &name);
} // namespace PriceProfiles
