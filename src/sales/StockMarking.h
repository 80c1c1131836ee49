#pragma once

#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>

class Store;

// Picking single units of a grouped line of the client window into one of its two baskets: the
// hand-over basket (reserved units to "B") or the payment basket (issued units to "T").
class StockMarking
{
public:
    enum class Mode {
        Receive = 1, // the reserved units of an order line, into "К получению"
        PayLine = 2, // the issued units of one part of a delivery note, into "К оплате"
        PayNote = 3, // all issued units of a delivery note, into "К оплате"
    };

    struct Unit
    {
        qint64 recno = 0;
        QString partNumber, partName;
        Money price; // PRICE_WO_NDS_CL
        QString state;
    };

    // What the dialog lists: which mode, and the line it was opened on.
    struct Selection
    {
        Mode mode = Mode::Receive;
        qint64 client = 0;
        qint64 orderNr = 0;      // Receive
        QDate orderDate = {};    // Receive
        QString partNumber = {}; // Receive, PayLine
        QString note = {};       // PayLine, PayNote
        QDate issued = {};       // PayLine, PayNote
        QDate due = {};          // PayLine
    };

    static QString caption(Mode mode);

    // The units of the selection, in RECNO order.
    static QList<Unit> list(Store &store, const Selection &selection);

    // Moves the listed units into the mode's basket. Each unit must still be in the state the list
    // showed and belong to the client; otherwise nothing moves and the stale-list refusal is thrown.
    // Returns how many moved.
    static int move(Store &store, const Selection &selection, const QList<qint64> &recnos);
};
