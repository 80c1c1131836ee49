#pragma once

#include "store/IntegrityRules.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Store;
struct ActingUser;

// A return note is named by its type, number and date; its units carry the same three values.
struct ReturnNoteKey
{
    QString type;   // "ВР" or "ВН"
    QString number; // "%.4d"
    QDate date;
    QString displayed() const; // ВР26-0001
    bool operator==(const ReturnNoteKey &) const = default;
};

struct ReturnNote
{
    ReturnNoteKey key;
    QString supplier;
    QString supplierName;
    Money net; // SUMMA_WO_NDS
    Money vat; // NDS
    Money gross() const { return net + vat; }
};

// One row of the note's goods: its units of one part, group, supplier invoice and cost.
struct SupplierReturnLine
{
    QString partNumber, partName, groupCode, supplierInvoice;
    Money price; // PRICE_WO_NDS_VHOD
    QString state;
    int count = 0;
    Money sum() const { return price * count; }
};

// A unit that may go onto a note: on stock ("S") and of the note's supplier.
struct ReturnableUnit
{
    qint64 recno = 0;
    QString partNumber, partName, groupCode, supplierInvoice, state;
    Money price;
};

// Returns of goods to suppliers: the register of return notes and the units they take off stock
// ("S" -> "X" and back). Every change runs in one transaction for users of the levels that keep the
// books; a unit that another workstation took meanwhile refuses the whole change.
class SupplierReturns
{
public:
    static QStringList types(); // "ВР", "ВН"

    // Notes of one type (empty: all), optionally of one supplier, in key order.
    static QList<ReturnNote> list(Store &store, const QString &type = {}, const QString &supplier = {});
    static std::optional<ReturnNote> find(Store &store, const ReturnNoteKey &key);
    // A note by its displayed number ("ВР26-0001"); throws UserError when none or several match.
    static ReturnNote require(Store &store, const QString &displayed);

    // A new empty note numbered from the counter of its own type.
    static ReturnNote create(Store &store, const ActingUser &user, const QString &type, const QString &supplier,
                             const QDate &date);
    // Saves the header: the date (the units follow it), the VAT and the supplier. A supplier change is
    // refused while the note holds units.
    static ReturnNote edit(Store &store, const ActingUser &user, const ReturnNoteKey &key, const QDate &date,
                           std::optional<Money> vat = std::nullopt, const QString &supplier = {});
    // Deletes an empty note after the confirmation; a note with units is refused with goodsFirstText().
    // Returns false when the user said No.
    static bool remove(Store &store, const ActingUser &user, const ReturnNoteKey &key, const Confirm &confirm);

    static QList<SupplierReturnLine> lines(Store &store, const ReturnNoteKey &key);
    static QList<ReturnableUnit> returnable(Store &store, const QString &supplier, const QString &partNumber);

    // Puts the units on the note and recomputes its totals. Units no longer on stock refuse the whole
    // add with staleText(); units of another supplier with their own text.
    static ReturnNote addUnits(Store &store, const ActingUser &user, const ReturnNoteKey &key,
                               const QList<qint64> &recnos);
    // Every returnable unit of the part; none refuses with notInStockText().
    static ReturnNote addAll(Store &store, const ActingUser &user, const ReturnNoteKey &key,
                             const QString &partNumber);
    // Takes the units of one goods row back to stock after the confirmation. Returns std::nullopt when
    // the user said No.
    static std::optional<ReturnNote> removeLine(Store &store, const ActingUser &user, const ReturnNoteKey &key,
                                                const QString &partNumber, const QString &groupCode,
                                                Money price, const Confirm &confirm);

    // The note's goods as the printed note and the export list them.
    struct BodyLine
    {
        QString partNumber, partName, supplierInvoice;
        Money price, sum;
        int count = 0;
    };
    static QList<BodyLine> body(Store &store, const ReturnNoteKey &key);
    // The lines of the export file "vozvnakl.txt": part, name, supplier invoice, count, price, sum.
    static QList<QStringList> exportRows(Store &store, const ReturnNoteKey &key);
    static QString exportFileName() { return QStringLiteral("vozvnakl.txt"); }
    // Writes the export file into the directory; returns its path.
    static QString writeExport(Store &store, const ReturnNoteKey &key, const QString &dir);

    static QString goodsFirstText();   // "Сначала необходимо удалить весь товар из накладной!"
    static QString notInStockText();   // "Товар на складе не найден!"
    static QString supplierChangeRefusedText();
    static QString removeLineQuestion(const QString &partNumber, const QString &partName);
    static QString otherSupplierText(qint64 recno);

private:
    static ReturnNote recomputeTotals(Store &store, const ReturnNoteKey &key);
    static ReturnNote requireNote(Store &store, const ReturnNoteKey &key);
};
