#pragma once

#include "store/IntegrityRules.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class SqlQuery;
class Store;
struct ActingUser;

// An incoming invoice is keyed by its type ("ПР"/"ПН"), date and own number; its units carry the same
// three values.
struct InvoiceKey
{
    QString type;
    QDate date;
    QString number; // as stored: "%.4d"

    // "ПР03-0002": type, last two digits of the year, "-", number.
    QString displayed() const;
    bool isValid() const { return !type.isEmpty() && date.isValid() && !number.isEmpty(); }
    bool operator==(const InvoiceKey &) const = default;

    // The key as bound values :kType, :kDate, :kNum of a statement on `prihnakl` or `prihtovar`.
    static const QString &where();
    SqlQuery &bindTo(SqlQuery &q) const;
};

// What the header panel edits.
struct InvoiceInput
{
    QDate date;
    QString supplier;
    QString supplierNumber;
    std::optional<int> delay; // OTSROCHKA, days
    Money transport;          // TRANSPRASH, without VAT
    Money vat;                // NDS as typed; the next line save or delete recomputes it
};

struct InvoiceHeader
{
    InvoiceKey key;
    QString supplier;
    QString supplierName;
    QString supplierNumber;
    std::optional<int> delay;
    std::optional<Money> goods; // SUMMA_WO_NDS: blank until the first line is saved or deleted
    Money transport;
    Money vat;

    // Blank when the goods total is blank, as the calculated column is.
    std::optional<Money> total() const;
    QDate due() const; // date + deferral; invalid without a deferral
};

struct InvoiceLine
{
    QString partNumber;
    QString groupCode;
    QString partName;
    int count = 0;
    Money price;          // PRICE_WO_NDS
    Money priceWithVat;   // PRICE_W_NDS, informative
    QString crossNumber;
    int reattributed = 0; // zero-cost units that took this line's cost when it was saved (prihreattr)

    Money sum() const { return price * count; }
};

// A supplier's price-list row the line panel offers for a part (retired rows are never offered).
struct InvoicePriceRow
{
    QString partNumber;
    QString groupCode;
    QString partName;
    QString crossNumber;
    Money price; // PRICE, the supplier's purchase price
};

struct LineInput
{
    QString partNumber;
    QString groupCode;
    int count = 0;
    Money price;                        // without VAT
    std::optional<Money> priceWithVat; // computed from the firm's rate when not given
};

// What a saved line did to the units.
struct LinePosted
{
    int reattributed = 0; // zero-cost units that left already and took this line's cost
    int reserved = 0;     // waiting units of clients, now "R"
    int stocked = 0;      // waiting units without a client, now "S"
    int created = 0;      // new "S" units
    QStringList warnings; // the 5 % price check
};

struct InvoiceTotals
{
    Money goods;
    Money vat;
    Money transport;
    Money total() const { return goods + transport + vat; }
};

// The incoming invoices and their goods lines: the operations of the invoice window and the command line.
// Each operation runs in one transaction, checks the user's level itself and refuses with the window's
// texts. Receiving a line fills waiting client orders first, gives zero-cost units that already left
// this line's cost, and puts the rest on stock.
class IncomingInvoices
{
public:
    static constexpr int MaxCount = 32767;

    static QStringList types(); // "ПР", "ПН"

    // Invoices of one type ("" for all), in key order; a period limits them by date when given.
    static QList<InvoiceHeader> list(Store &store, const QString &type = {}, const QDate &from = {},
                                     const QDate &to = {});
    static std::optional<InvoiceHeader> find(Store &store, const InvoiceKey &key);
    // Finds an invoice by its displayed number ("ПР03-0001"); throws UserError when none or several match.
    static InvoiceKey resolve(Store &store, const QString &displayed);

    // Creates an invoice of the type with the next number of the type's counter. Returns its key.
    static InvoiceKey add(Store &store, const ActingUser &user, const QString &type, const InvoiceInput &input,
                          const QDate &today);
    // Saves the header; a changed date or supplier number moves the invoice's lines and units with it.
    // Returns the key, which changes with the date.
    static InvoiceKey edit(Store &store, const ActingUser &user, const InvoiceKey &key, const InvoiceInput &input,
                           const QDate &today);
    // Deletes an invoice without lines after the question; false when the answer was No.
    static bool remove(Store &store, const ActingUser &user, const InvoiceKey &key, const Confirm &confirm);

    static QList<InvoiceLine> lines(Store &store, const InvoiceKey &key);
    static std::optional<InvoiceLine> line(Store &store, const InvoiceKey &key, const QString &partNumber,
                                           const QString &groupCode);
    // The supplier's live price rows of a part, by group.
    static QList<InvoicePriceRow> priceRows(Store &store, const QString &supplier, const QString &partNumber);

    // Receives a new line: re-attribution of zero-cost units, waiting units ("W" before "Z"), new units,
    // then the totals.
    static LinePosted postLine(Store &store, const ActingUser &user, const InvoiceKey &key, const LineInput &input);
    // Gives the line and all its units a new cost.
    static void changeLinePrice(Store &store, const ActingUser &user, const InvoiceKey &key,
                                const QString &partNumber, const QString &groupCode, Money price,
                                std::optional<Money> priceWithVat = std::nullopt);
    // Deletes a line whose units are all still in the shop: free ones go, reserved ones wait again.
    static void deleteLine(Store &store, const ActingUser &user, const InvoiceKey &key, const QString &partNumber,
                           const QString &groupCode);

    static InvoiceTotals totals(Store &store, const InvoiceKey &key);
    // The firm's VAT percent (`settings`.`NDS`), and a line price with VAT rounded to kopecks (Vat).
    static int vatPercent(Store &store);
    static Money withVat(Money price, int vatPercent);
    // The 5 % check of a purchase price against the price list; nothing when the list price is 0.
    static std::optional<QString> priceWarning(Money priceWithVat, Money listPrice, const QString &partNumber = {},
                                               const QString &partName = {});

    // Texts.
    static QString rightsRefused();
    static QString duplicateText(const QString &supplierNumber, const QDate &date);
    static QString deleteLinesFirstText();
    static QString notInPriceText();
    static QString notOnStockText();
    static QString changedByOthersText();
    static QString countRangeText();
    static QString supplierChangeText();
    static QString futureDateText();
    static QString addLogText(const InvoiceKey &key, qint64 client);
    static QString deleteLogText(const InvoiceKey &key, qint64 client);
};
