#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class SqlQuery;
class Store;

// One supplier's offer for a part: a live row of `price`.
struct PriceRow
{
    QString supplier;
    QString partNumber;
    QString groupCode;
    QString partName;
    QString crossNumber;
    Money price;     // purchase price
    Money roznica;   // retail price with VAT
    std::array<int, 9> wh{}; // availability at WH0 ... WH8
    QString supName;
    QDate priceDate;

    bool inStock() const;
};

// One line of the own-stock grid: units of one part in one state at one client (or the shop itself).
struct OwnStockLine
{
    QString partNumber;
    QString partName;
    int count = 0;
    QString state;      // "S", "R" or "P"
    QString clientName; // the shop's own row for free stock
    QString supplierName;
    QString supplier;
    QString groupCode;
    QString replacedBy; // for units of an older number of a replaced-by chain: the number that replaced it

    QString whereText() const; // "на складе", "на клиенте", "у партнера"
};

// The alphabet a number was found in when the typed one found nothing and its look-alike letters
// (Cyrillic А, В, Е ... against Latin A, B, E ...) were swapped for their twins.
enum class Spelling { AsTyped, Latin, Cyrillic };

struct SearchResult
{
    QString searchText;   // the typed text after the character filter
    QStringList variants; // cross-reference numbers with live price rows, in the order found
    bool cut = false;     // the collection stopped at the variant cap
    Spelling spelling = Spelling::AsTyped;
    // Variants reached through a replaced-by chain of a found number; they lead the list.
    QStringList replacements;

    bool found() const { return !variants.isEmpty(); }
    // "замена" for a variant reached through a replaced-by chain, else empty.
    QString markOf(const QString &variant) const;
    // The found label: "Ok", "не найден", or how the number was respelled to be found.
    QString foundLabel() const;
    // The balloon shown at the variant list, or empty when there is at most one variant.
    QString balloonText() const;
};

// Finding a part by the number a customer gives: the number is reduced to letters and digits and matched
// as a prefix of the reduced part numbers of the cross-reference dictionary; each cross-reference number
// found is one variant.
class PartSearch
{
public:
    static constexpr int VariantCap = 31;
    static QString notFoundText() { return QStringLiteral("не найден"); }
    static QString foundText() { return QStringLiteral("Ok"); }
    static QString tooManyText();
    static QString severalText();
    static QString foundLatinText() { return QStringLiteral("найдено по латинскому написанию"); }
    static QString foundCyrillicText() { return QStringLiteral("найдено по кириллическому написанию"); }

    // Keeps digits, Latin letters, the Russian letters А-я and the Ukrainian Є Ї І і є ї; drops the rest
    // (blanks, punctuation, Ё ё Ґ ґ, ...). "AB-12.3 / 4" -> "AB1234".
    static QString filter(const QString &typed);
    // What the search box hands to the search: letters upper-cased, then filtered.
    static QString searchText(const QString &typed) { return filter(typed.toUpper()); }
    // The first string after every string that begins with `prefix` in code point order (empty when
    // there is none), for the range `>= prefix AND < end` on an ordered index.
    static QString prefixEnd(const QString &prefix);

    // The text with every letter that has a look-alike twin in the other alphabet (А/A, В/B, Е/E, К/K,
    // М/M, Н/H, О/O, Р/P, С/C, Т/T, Х/X, І/I, either case) written in Latin, or in Cyrillic.
    static QString latinSpelling(const QString &text);
    static QString cyrillicSpelling(const QString &text);

    // Runs the search for an already filtered text. An empty text finds nothing. With lookAlikeLetters,
    // a text that finds nothing is tried again with its twins in Latin, then in Cyrillic; the stored
    // numbers are never touched and an exact match always wins.
    static SearchResult find(Store &store, const QString &searchText, bool lookAlikeLetters = false);
    // The live price rows of a variant, cheapest first; with inStockOnly only rows with a warehouse > 0.
    static QList<PriceRow> priceRows(Store &store, const QString &crossNumber, bool inStockOnly = false);
    // The price columns a PriceRow is read from, the reader, and the condition of the in-stock filter
    // (some warehouse reports more than 0); the price grid pages with the same three.
    static QString priceColumns();
    static PriceRow readPriceRow(const SqlQuery &query);
    static QString inStockCondition();
    // The shop's own units of a variant in the states the search shows, grouped by part, state, client and
    // supplier, state descending ("S", "R", "P") as the grid lists them. Units of older numbers replaced
    // by a part of the variant follow, marked with their successor: the old boxes still fit.
    static QList<OwnStockLine> ownStock(Store &store, const QString &crossNumber);

private:
    static SearchResult findSpelled(Store &store, const QString &searchText);
    static void appendReplacedStock(Store &store, const QString &crossNumber, QList<OwnStockLine> &lines);
};
