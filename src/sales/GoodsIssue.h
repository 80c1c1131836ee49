#pragma once

#include "store/Money.h"
#include "store/UnitState.h"

#include <QDate>
#include <QList>
#include <QString>

class Store;
struct ActingUser;

// A delivery note: its number, issue date and due date (with the client's issued state they name it).
struct NoteKey
{
    QString number;
    QDate issued;
    QDate due;
};

struct IssuedNote
{
    NoteKey note;
    UnitState::State state = UnitState::State::Issued;
    QList<qint64> units; // what was issued, in RECNO order; may be empty
};

// A line of the page "К получению": units of one order line in the hand-over basket.
struct HandOverLine
{
    QDate orderDate;
    qint64 orderNr = 0;
    QString partNumber, partName;
    QDate delivery; // D_POSTAVKI_ORIENTIR
    int count = 0;
    QString supplierName;
};

// A line of the page "Получено": units of one part on one delivery note.
struct ReceivedLine
{
    QString note;
    QString partNumber, partName;
    QDate issued, due;
    int count = 0;
    QString state;

    NoteKey key() const { return {note, issued, due}; }
    // Drawn in red: the payment is due before today.
    bool overdue(const QDate &today) const;
};

// Hand-over of reserved goods on a delivery note, the hand-over basket and transport costs.
// Every operation is one transaction: the note number, the units and their log rows go in together.
class GoodsIssue
{
public:
    // "Выдать всё" on the order page: every reserved unit of the client, from whichever order, on one new
    // note. A client with nothing reserved still takes a note number and gets an empty note.
    static IssuedNote issueReserved(Store &store, const ActingUser &user, qint64 client, const QDate &today);
    // "Выдать всё" on "К получению": every unit of the client's hand-over basket.
    static IssuedNote issueBasket(Store &store, const ActingUser &user, qint64 client, const QDate &today);

    static QList<HandOverLine> handOverBasket(Store &store, qint64 client);
    // "Удалить" on "К получению": the line's units go back to the order. Returns how many moved.
    static int takeOutOfBasket(Store &store, qint64 client, const HandOverLine &line);

    // The client's issued, unpaid units by note, oldest first.
    static QList<ReceivedLine> received(Store &store, qint64 client);

    // Adds `count` (1..99) transport pseudo-units to the client's note. Returns their RECNO values.
    static QList<qint64> addTransport(Store &store, const ActingUser &user, qint64 client, const NoteKey &note,
                                      int count);
    // The transport charge without VAT: settings TRANSPRASH_W_NDS * 100 / (100 + NDS), to the kopeck.
    static Money transportPrice(Store &store);

    static QString noteNotFound(const QString &number);
    static QString transportCountRange();
};
