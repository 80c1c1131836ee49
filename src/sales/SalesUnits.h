#pragma once

#include "store/Money.h"
#include "store/UnitState.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class SqlQuery;
class Store;

// What the issue, payment and return operations share: the client's terms, the firm's transport
// pseudo-part and the keys documents are named by.
namespace SalesUnits {

struct ClientTerms
{
    qint64 id = 0;
    QString type;
    UnitState::State issued = UnitState::State::Issued; // "P" for a partner, "K" for everyone else
    int kredit = 0;                                     // payment term in days; blank counts as 0
};

// Throws UserError when the client does not exist (the shop itself, ID 0, has no sales road).
ClientTerms client(Store &store, qint64 id);
std::optional<ClientTerms> findClient(Store &store, qint64 id);
QString clientNotFound(qint64 id);

// A note or cheque number as stored: "117" and "0117" both give "0117"; 10000 stays "10000".
QString documentNumber(const QString &typed);

// The firm code of the active firm (settings ID).
QString firmCode(Store &store);
// Transport costs are units of this group; the part number carries the firm code of the day they were
// added, so the group is what tells them apart.
QString transportGroup();
QString transportPart(const QString &firmCode);
QString transportName();

// "PARTNUMBER = :p" for a line of a client's page, with the letter-case-folded twin of the condition
// (bound as :pf) that reaches the part index: a client with a long history has too many units in the
// sold states for the client or state index to find one line's units quickly. Statements using it
// write their state and client conditions as expressions, so that the part index is the one chosen.
QString partOfLine(Store &store);

// One stock unit row with the columns the sales road reads and copies.
struct Unit
{
    qint64 recno = 0;
    QString supplier, partNumber, groupCode, partName, state, soSklada;
    Money priceVhod, priceRozn, priceCl;
    qint64 clientNr = 0;
    int clientDiscount = 0;
    qint64 orderNr = 0;
    QDate orderData, postavkiOrientir, oplatyOrientir, oplaty, polucheniaCl;
    QString prihNaklType, prihNaklNum;
    QDate prihNaklData;
    QString crossNumber, prihNaklSupp, rashNaklNum, chequeNr, manager;

    bool isTransport() const { return groupCode == transportGroup(); }
};

// The column list of Unit, for "SELECT <columns> FROM skltovar ...".
QString unitColumns();
// Reads the rows of an executed query selected with unitColumns().
QList<Unit> readUnits(SqlQuery &query);
// The units with these RECNO values, in RECNO order.
QList<Unit> units(Store &store, const QList<qint64> &recnos);

} // namespace SalesUnits
