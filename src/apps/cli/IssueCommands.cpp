/*
 * Defines four command-line commands for goods leaving the store. They issue a client's reserved
 * goods or their "to receive" basket on a new note, add transport charges to a note, move units
 * into a basket, and list units with filters. Each handler reads its options through the cli*
 * helpers and calls the sales service named by the command. It then prints a tab-separated header
 * and rows to ctx.out and returns 0. Bad input is reported by throwing UserError. The trailing
 * list on some commands names options the handler only tests with has().
 */
#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "sales/GoodsIssue.h"
#include "sales/SalesUnits.h"
#include "sales/StockMarking.h"
#include "shell/Regional.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreDates.h"
#include "store/StoreError.h"

namespace {

// Prints a two-line table: a header, then one row for the new note. The row holds the note number,
// the issued and due dates formatted by StoreDates, the state as one letter and the number of
// units on the note.
void printNote(CliContext &ctx, const IssuedNote &n)
{
    ctx.out << "NOTE\tISSUED\tDUE\tSTATE\tUNITS\n"
            << n.note.number << '\t' << StoreDates::format(n.note.issued) << '\t' << StoreDates::format(n.note.due)
            << '\t' << UnitState::letter(n.state) << '\t' << n.units.size() << '\n';
}

// Issues goods on a new note dated today. With --basket it issues only the "to receive" basket;
// otherwise it issues everything reserved for the client.
const CliCommand issueCommand(
    "issue", "issue --user U --client ID [--basket]",
    "выдать клиенту на новой расходной накладной все зарезервированное (\"Выдать всё\"); --basket: корзину "
    "\"К получению\"",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 client = cliClient(ctx);
        // The date is read once here and passed as the issue date to whichever service call is
        // chosen below.
        const QDate today = QDate::currentDate();
        // Both branches return an IssuedNote, so one printNote call covers either mode.
        printNote(ctx, ctx.args.has(QStringLiteral("basket"))
                           ? GoodsIssue::issueBasket(ctx.store(), user, client, today)
                           : GoodsIssue::issueReserved(ctx.store(), user, client, today));
        return 0;
    },
    {QStringLiteral("basket")});

// The note is identified by the three-part NoteKey of number, issued date and due date, so all
// three options are required.
const CliCommand transportCommand(
    "transport-add", "transport-add --user U --client ID --note N --issued D --due D --count K",
    "добавить в расходную накладную K транспортных расходов",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx);
        const qint64 client = cliClient(ctx);
        const NoteKey note{cliRequired(ctx, "note"), cliDate(ctx, "issued"), cliDate(ctx, "due")};
        // --count defaults to 1 when absent. The 64-bit value from cliInt is narrowed to int
        // before it is passed on.
        const QList<qint64> added =
            GoodsIssue::addTransport(ctx.store(), user, client, note, int(cliInt(ctx, "count", 1)));
        // The printed count is the number of record numbers addUnits returns, not the requested K.
        // The price shown is read again from the store by transportPrice and is net of VAT.
        ctx.out << "Добавлено транспортных расходов: " << added.size() << " по "
                << Regional::formatMoney(GoodsIssue::transportPrice(ctx.store())) << " без НДС\n";
        return 0;
    });

// Parses a comma list of record numbers, skipping empty pieces, so "3,,5" gives [3, 5] and an
// empty text gives an empty list. Each piece is trimmed and parsed as a 64-bit integer. A piece
// that does not parse throws UserError quoting the whole text.
QList<qint64> recnoList(const QString &text)
{
    QList<qint64> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        out << part.trimmed().toLongLong(&ok);
        if (!ok)
            throw UserError(QStringLiteral("--recno: ожидаются номера через запятую, получено \"%1\"").arg(text));
    }
    return out;
}

// Moves units into a basket. The units come either from --recno or from every unit the selection
// lists. --to B uses Receive mode, chosen by order number, order date and part. --to T uses
// PayLine when --part is given and PayNote otherwise, chosen by note and issued date, plus part
// and due date for PayLine.
const CliCommand markCommand(
    "mark",
    "mark --user U --client ID --to B|T (--recno N[,N...] | --order N --date D --part P | --note N --issued D "
    "[--part P --due D])",
    "переместить единицы товара в корзину \"К получению\" (B) или \"К оплате\" (T)",
    [](CliContext &ctx) {
        // Only the call's effect is used here; the returned user is not passed to StockMarking.
        cliUser(ctx);
        StockMarking::Selection s;
        s.client = cliClient(ctx);
        const QString to = cliRequired(ctx, "to");
        // The comparison is case-sensitive, so only an uppercase B or T is accepted.
        if (to != QLatin1String("B") && to != QLatin1String("T"))
            throw UserError(QStringLiteral("--to: B (к получению) или T (к оплате)"));
        QList<qint64> recnos;
        if (to == QLatin1String("B")) {
            s.mode = StockMarking::Mode::Receive;
            // When --recno is given the selection criteria are not read at all. Only the client
            // and the mode from the selection are used with the explicit numbers.
            if (!ctx.args.has(QStringLiteral("recno"))) {
                s.orderNr = cliInt(ctx, "order");
                s.orderDate = cliDate(ctx, "date");
                s.partNumber = cliRequired(ctx, "part");
            }
        } else {
            s.mode = ctx.args.has(QStringLiteral("part")) ? StockMarking::Mode::PayLine : StockMarking::Mode::PayNote;
            if (!ctx.args.has(QStringLiteral("recno"))) {
                s.note = cliRequired(ctx, "note");
                s.issued = cliDate(ctx, "issued");
                if (s.mode == StockMarking::Mode::PayLine) {
                    s.partNumber = cliRequired(ctx, "part");
                    s.due = cliDate(ctx, "due");
                }
            }
        }
        // Explicit numbers take priority. Otherwise the command moves every unit
        // StockMarking::list returns for the filled-in selection.
        if (ctx.args.has(QStringLiteral("recno"))) {
            recnos = recnoList(cliRequired(ctx, "recno"));
        } else {
            for (const StockMarking::Unit &u : StockMarking::list(ctx.store(), s))
                recnos << u.recno;
        }
        // Prints the value StockMarking::move returns after the label.
        ctx.out << "Перемещено в корзину: " << StockMarking::move(ctx.store(), s, recnos) << '\n';
        return 0;
    });

// Lists units from the skltovar table. Each given filter adds one WHERE clause with a named
// placeholder, and the same has() tests later bind each placeholder once. The clauses and the
// bindings must stay in step: a placeholder without a value, or a value without a placeholder,
// breaks the query.
const CliCommand unitsCommand(
    "units", "units [--client ID] [--state LETTERS] [--order N] [--note N] [--cheque N]",
    "единицы товара по клиенту, состоянию и документу",
    [](CliContext &ctx) {
        QStringList where;
        if (ctx.args.has(QStringLiteral("client")))
            where << QStringLiteral("CLIENT_NR = :client");
        const QString letters = ctx.args.option(QStringLiteral("state"));
        QStringList states;
        // Each letter is checked on its own. "RZ" builds ":st0" and ":st1", and duplicate letters
        // get separate placeholders. An empty --state adds no clause and so returns every state.
        for (QChar c : letters) {
            UnitState::fromLetter(QString(c)); // refuses an unknown letter
            // The index is the list size before appending, so the placeholders are numbered 0, 1,
            // 2 in letter order.
            states << QStringLiteral(":st%1").arg(states.size());
        }
        if (!states.isEmpty())
            where << QStringLiteral("STATE IN (%1)").arg(states.join(QStringLiteral(", ")));
        if (ctx.args.has(QStringLiteral("order")))
            where << QStringLiteral("ORDER_NR = :order");
        if (ctx.args.has(QStringLiteral("note")))
            where << QStringLiteral("RASH_NAKL_NUM = :note");
        if (ctx.args.has(QStringLiteral("cheque")))
            where << QStringLiteral("CHEQUE_NR = :cheque");
        // Clauses are joined with AND. With no filters the query returns every row, ordered by
        // RECNO.
        SqlQuery q(ctx.store(), QStringLiteral("SELECT %1 FROM skltovar%2 ORDER BY RECNO")
                                    .arg(SalesUnits::unitColumns(),
                                         where.isEmpty() ? QString()
                                                         : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))));
        if (ctx.args.has(QStringLiteral("client")))
            q.bind(QStringLiteral("client"), cliInt(ctx, "client"));
        // The loop walks the letters in the same order as above, so the value for st<i> is the
        // i-th letter.
        for (int i = 0; i < letters.size(); ++i)
            q.bind(QStringLiteral("st%1").arg(i), QString(letters[i]));
        if (ctx.args.has(QStringLiteral("order")))
            q.bind(QStringLiteral("order"), cliInt(ctx, "order"));
        if (ctx.args.has(QStringLiteral("note")))
            q.bind(QStringLiteral("note"), SalesUnits::documentNumber(cliRequired(ctx, "note")));
        if (ctx.args.has(QStringLiteral("cheque")))
            q.bind(QStringLiteral("cheque"), SalesUnits::documentNumber(cliRequired(ctx, "cheque")));
        q.exec();
        ctx.out << "RECNO\tSTATE\tCLIENT_NR\tPARTNUMBER\tPARTNAME\tPRICE_WO_NDS_CL\tORDER_NR\tORDER_DATA\t"
                   "RASH_NAKL_NUM\tD_POLUCHENIA_CL\tD_OPLATY_CL_ORIENTIR\tCHEQUE_NR\tD_OPLATY_CL\n";
        // The client price is printed with 4 decimals; the other monetary and date columns go
        // through the shared formatters.
        for (const SalesUnits::Unit &u : SalesUnits::readUnits(q))
            ctx.out << u.recno << '\t' << u.state << '\t' << u.clientNr << '\t' << u.partNumber << '\t' << u.partName
                    << '\t' << Regional::formatMoney(u.priceCl, 4) << '\t' << u.orderNr << '\t'
                    << StoreDates::format(u.orderData) << '\t' << u.rashNaklNum << '\t'
                    << StoreDates::format(u.polucheniaCl) << '\t' << StoreDates::format(u.oplatyOrientir) << '\t'
                    << u.chequeNr << '\t' << StoreDates::format(u.oplaty) << '\n';
        return 0;
    });

} // namespace
