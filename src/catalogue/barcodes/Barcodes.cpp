/*
 * Keeps part barcodes in the `barcode` table: it checks and writes typed codes, numbers the shop's
 * own EAN-13 codes, removes codes, and turns a scanned code into a part and a price row. Every
 * write first needs a logged-in user and a live price row, meaning a `price` row of the part whose
 * CROSSNUMBER is not the retired number. add and addOwn each commit their own Transaction, while
 * addFromPriceList opens one Transaction per code. Rows are matched on part number, group code
 * (blank and NULL alike) and supplier through PartWhere and bindPart. Scans and labels read codes
 * with withCode and ofPart, and rank the candidate price rows in stock first, then cheapest.
 */
#include "catalogue/barcodes/Barcodes.h"

#include "catalogue/barcodes/BarcodeDigits.h"
#include "shell/ActingUser.h"
#include "store/RetiredCross.h"
#include "store/RowWriter.h"
#include "store/SqlQuery.h"
#include "store/Store.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <algorithm>

namespace Barcodes {

namespace {

using BarcodeDigits::Symbology;

// The in-store range 200-299 in twelve digits before the check digit.
constexpr qint64 FirstOwnBody = 200000000001LL;
// Bodies have twelve digits, so ownCode turns each one into a thirteen-digit code starting with 2.
// Those are the codes addOwn's text bounds 2000000000000 to 3000000000000 select.
constexpr qint64 LastOwnBody = 299999999999LL;

// Gives the one-letter KIND value kept in the store. Own leaves the switch and falls to the final
// return, so every enumerator gets a letter.
QString kindLetter(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::Maker:
        return QStringLiteral("M");
    case BarcodeKind::Supplier:
        return QStringLiteral("S");
    case BarcodeKind::Own:
        break;
    }
    return QStringLiteral("O");
}

// Reverses kindLetter. Any letter other than "O" or "S", including an empty one, reads as Maker.
BarcodeKind kindOfLetter(const QString &letter)
{
    if (letter == QLatin1String("O"))
        return BarcodeKind::Own;
    return letter == QLatin1String("S") ? BarcodeKind::Supplier : BarcodeKind::Maker;
}

// GROUPCODE may be blank, and blank text is NULL in the store.
const QString PartWhere =
    QStringLiteral("PARTNUMBER = :part AND COALESCE(GROUPCODE, '') = COALESCE(:grp, '') "
                   "AND SUPPLIER = :sup");

// Binds the three names PartWhere uses and returns the query, so callers can chain more binds and
// exec().
SqlQuery &bindPart(SqlQuery &q, const PartKey &p)
{
    return q.bind(QStringLiteral("part"), p.partNumber)
        .bind(QStringLiteral("grp"), p.groupCode)
        .bind(QStringLiteral("sup"), p.supplier);
}

// The columns readRow reads by name. ofPart and withCode both select them.
const QString RowColumns = QStringLiteral("CODE, PARTNUMBER, GROUPCODE, SUPPLIER, KIND, USERNAME, ADDED");

// Builds a BarcodeRow field by field in the struct's order: code, then the part key, kind, user
// and the time it was added.
BarcodeRow readRow(const SqlQuery &q)
{
    return {q.text(QStringLiteral("CODE")),
            {q.text(QStringLiteral("PARTNUMBER")), q.text(QStringLiteral("GROUPCODE")),
             q.text(QStringLiteral("SUPPLIER"))},
            kindOfLetter(q.text(QStringLiteral("KIND"))),
            q.text(QStringLiteral("USERNAME")),
            q.timestamp(QStringLiteral("ADDED"))};
}

// Used as the live-row test by every write, by scan and by labelFor. Returns the first matching
// row the query yields, or nullopt when the part has only retired rows or none.
std::optional<PriceRow> livePriceRow(Store &store, const PartKey &part)
{
    SqlQuery q(store,
               QStringLiteral("SELECT %1 FROM price WHERE %2 AND CROSSNUMBER <> :retired")
                   .arg(PartSearch::priceColumns(), PartWhere));
    bindPart(q, part).bind(QStringLiteral("retired"), RetiredCross::number()).exec();
    if (!q.next())
        return std::nullopt;
    return PartSearch::readPriceRow(q);
}

// Runs before any transaction opens, so a refused user leaves the store untouched.
void requireUser(const ActingUser &user)
{
    if (user.name.isEmpty())
        throw UserError(QStringLiteral("Штрихкоды записывает только вошедший пользователь"));
}

// Writes one row with no checks of its own; the callers check first. USERNAME keeps only the first
// ten characters, and ADDED is the local time of the write.
void insert(Store &store, const QString &userName, const PartKey &part, const QString &code, BarcodeKind kind)
{
    RowWriter::insert(store, QStringLiteral("barcode"),
                      {{QStringLiteral("CODE"), code},
                       {QStringLiteral("PARTNUMBER"), part.partNumber},
                       {QStringLiteral("GROUPCODE"), part.groupCode},
                       {QStringLiteral("SUPPLIER"), part.supplier},
                       {QStringLiteral("KIND"), kindLetter(kind)},
                       {QStringLiteral("USERNAME"), userName.left(10)},
                       {QStringLiteral("ADDED"), QDateTime::currentDateTime()}});
}

// The kind a code is kept as, or the refusal.
BarcodeKind checkedKind(const QString &code, std::optional<BarcodeKind> kind)
{
    // problem() returns the refusal text for a malformed code, and that text becomes the error as
    // it is.
    if (const QString p = BarcodeDigits::problem(code); !p.isEmpty())
        throw UserError(p);
    // Every symbology other than Code128 counts as EAN/UPC here.
    const bool eanUpc = BarcodeDigits::symbologyOf(code) != Symbology::Code128;
    // With no kind given, a thirteen-digit EAN becomes a Maker code and a Code128 text becomes a
    // Supplier code. An explicit kind is kept and checked below.
    const BarcodeKind k = kind.value_or(eanUpc ? BarcodeKind::Maker : BarcodeKind::Supplier);
    if (k == BarcodeKind::Maker && !eanUpc)
        throw UserError(QStringLiteral("Код производителя %1: ожидается EAN-13, EAN-8 или UPC-A").arg(code));
    // An own code must also fall in the in-store range that isInStore tests.
    if (k == BarcodeKind::Own && !BarcodeDigits::isInStore(code))
        throw UserError(QStringLiteral("Свой код %1: ожидается EAN-13, начинающийся с 2").arg(code));
    return k;
}

// Writes one code after the checks every way of entry shares; runs inside the caller's transaction.
QString addChecked(Store &store, const QString &userName, const PartKey &part, const QString &typed,
                   std::optional<BarcodeKind> kind)
{
    // Normalizes first, so the duplicate search below and the stored row use the same form of the
    // code.
    const QString code = BarcodeDigits::normalized(typed);
    const BarcodeKind k = checkedKind(code, kind);
    if (!livePriceRow(store, part))
        throw UserError(noPriceRowText(part));
    // Another part may already carry the same maker or supplier code. For example, one maker's EAN
    // may sit on supplier A's row and supplier B's row. A code on this same part is refused, and
    // so is any sharing that involves an own code.
    for (const BarcodeRow &r : withCode(store, code)) {
        if (r.part == part)
            throw UserError(QStringLiteral("Штрихкод %1 уже записан на товар %2").arg(code, part.partNumber));
        // An own code names one part of this shop; a maker's code may stand on every supplier's row of it.
        if (r.kind == BarcodeKind::Own || k == BarcodeKind::Own)
            throw UserError(QStringLiteral("Штрихкод %1 уже записан на товар %2 поставщика %3")
                                .arg(code, r.part.partNumber, r.part.supplier));
    }
    // The caller's transaction decides whether this insert is kept. The returned value is the
    // normalized code.
    insert(store, userName, part, code, k);
    return code;
}

// Appends the check digit to the body. For example, body 200000000001 gives "200000000001"
// followed by one digit, thirteen characters in all. The optional returned by checkDigit is
// dereferenced without a test.
QString ownCode(qint64 body)
{
    const QString digits = QString::number(body);
    return digits + QString::number(*BarcodeDigits::checkDigit(digits));
}

} // namespace

// Own leaves the switch and takes the final return, as in kindLetter.
QString kindName(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::Maker:
        return QStringLiteral("maker");
    case BarcodeKind::Supplier:
        return QStringLiteral("supplier");
    case BarcodeKind::Own:
        break;
    }
    return QStringLiteral("own");
}

// Compares exactly, case included, against each kindName. Any other text gives nullopt.
std::optional<BarcodeKind> kindFromName(const QString &name)
{
    for (BarcodeKind k : {BarcodeKind::Maker, BarcodeKind::Supplier, BarcodeKind::Own})
        if (kindName(k) == name)
            return k;
    return std::nullopt;
}

// Gives the Russian word shown for a kind. Own again falls through to the last return.
QString kindCaption(BarcodeKind kind)
{
    switch (kind) {
    case BarcodeKind::Maker:
        return QStringLiteral("производителя");
    case BarcodeKind::Supplier:
        return QStringLiteral("поставщика");
    case BarcodeKind::Own:
        break;
    }
    return QStringLiteral("свой");
}

QString notFoundText(const QString &code) { return QStringLiteral("Код %1 не найден").arg(code); }

QString noPriceRowText(const PartKey &part)
{
    return QStringLiteral("Товара %1 группы %2 поставщика %3 нет в прайсе")
        .arg(part.partNumber, part.groupCode, part.supplier);
}

// The user check comes before the transaction. If addChecked throws, commit() is never reached.
QString add(Store &store, const ActingUser &user, const PartKey &part, const QString &code,
            std::optional<BarcodeKind> kind)
{
    requireUser(user);
    Transaction tx(store);
    const QString kept = addChecked(store, user.name, part, code, kind);
    tx.commit();
    return kept;
}

// Reserves the next free number in 200000000001..299999999999 and writes it as an own code. The
// price-row check, the number search and the insert all run inside one transaction.
QString addOwn(Store &store, const ActingUser &user, const PartKey &part)
{
    requireUser(user);
    Transaction tx(store);
    if (!livePriceRow(store, part))
        throw UserError(noPriceRowText(part));
    // Two workstations must not both take the next number. SQLite writes one transaction at a time; on
    // PostgreSQL the table is locked against other writers until this one commits (readers go on).
    if (store.engine() == Engine::Postgres)
        store.execute(QStringLiteral("LOCK TABLE barcode IN SHARE ROW EXCLUSIVE MODE"));
    // MAX compares CODE as text. For thirteen-digit codes, text order and numeric order agree, so
    // this gives the highest own code in the range.
    SqlQuery q(store,
               QStringLiteral("SELECT MAX(CODE) AS TOP FROM barcode WHERE KIND = :own AND CODE >= :from "
                              "AND CODE < :to"));
    q.bind(QStringLiteral("own"), kindLetter(BarcodeKind::Own))
        .bind(QStringLiteral("from"), QStringLiteral("2000000000000"))
        .bind(QStringLiteral("to"), QStringLiteral("3000000000000"))
        .exec();
    // Takes the body of the highest own code plus one, and never less than FirstOwnBody. For
    // example, TOP "2000000000057" gives left(12) 200000000005, and the next body is 200000000006.
    qint64 body = FirstOwnBody;
    if (q.next() && !q.isNull(QStringLiteral("TOP")))
        body = std::max(body, q.text(QStringLiteral("TOP")).left(12).toLongLong() + 1);
    // A maker's or supplier's code may already use a number of the range: it is skipped, never shared.
    while (body <= LastOwnBody && !withCode(store, ownCode(body)).isEmpty())
        ++body;
    // The range is used up once the walk passes the last twelve-digit body.
    if (body > LastOwnBody)
        throw UserError(QStringLiteral("Свободных своих кодов не осталось"));
    const QString code = ownCode(body);
    insert(store, user.name, part, code, BarcodeKind::Own);
    tx.commit();
    return code;
}

// Deletes only the row matching both the normalized code and the exact part key. No transaction is
// opened here. The result is true when at least one row went.
bool remove(Store &store, const ActingUser &user, const PartKey &part, const QString &code)
{
    requireUser(user);
    SqlQuery q(store, QStringLiteral("DELETE FROM barcode WHERE CODE = :code AND ") + PartWhere);
    bindPart(q, part).bind(QStringLiteral("code"), BarcodeDigits::normalized(code)).exec();
    return q.rowsAffected() > 0;
}

// With exact set, rows are matched on the full key and the part number bound is exact's own, not
// partNumber. Without it, every group and supplier of partNumber matches. RECNO orders the rows as
// they were inserted.
QList<BarcodeRow> ofPart(Store &store, const QString &partNumber, const std::optional<PartKey> &exact)
{
    QString sql = QStringLiteral("SELECT %1 FROM barcode WHERE ").arg(RowColumns);
    sql += exact ? PartWhere : QStringLiteral("PARTNUMBER = :part");
    SqlQuery q(store, sql + QStringLiteral(" ORDER BY RECNO"));
    if (exact)
        bindPart(q, *exact);
    else
        q.bind(QStringLiteral("part"), partNumber);
    q.exec();
    QList<BarcodeRow> rows;
    while (q.next())
        rows << readRow(q);
    return rows;
}

// Normalizes the code, so callers can pass it as typed.
QList<BarcodeRow> withCode(Store &store, const QString &code)
{
    SqlQuery q(store,
               QStringLiteral("SELECT %1 FROM barcode WHERE CODE = :code ORDER BY RECNO").arg(RowColumns));
    q.bind(QStringLiteral("code"), BarcodeDigits::normalized(code)).exec();
    QList<BarcodeRow> rows;
    while (q.next())
        rows << readRow(q);
    return rows;
}

// The stable sort keeps the incoming order among rows that are equal in both stock state and
// retail price.
static void sortForCounter(QList<PriceRow> &rows)
{
    // The counter sells from stock when it can, and then the cheapest.
    std::stable_sort(rows.begin(), rows.end(), [](const PriceRow &a, const PriceRow &b) {
        if (a.inStock() != b.inStock())
            return a.inStock();
        return a.roznica < b.roznica;
    });
}

// Only the first `cross` row of the number is used. Its group's price rows are then filtered down
// to this exact part number. When the number has no `cross` row, the result is empty.
QList<PriceRow> rowsOfNumber(Store &store, const QString &partNumber)
{
    QList<PriceRow> rows;
    // `price` has no index on the part number alone; the dictionary leads to the variant's rows.
    SqlQuery q(store, QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :part"));
    q.bind(QStringLiteral("part"), partNumber).exec();
    if (q.next())
        for (const PriceRow &p : PartSearch::priceRows(store, q.text(QStringLiteral("CROSSNUMBER"))))
            if (p.partNumber == partNumber)
                rows << p;
    sortForCounter(rows);
    return rows;
}

// An empty code after normalization returns a result with no part number, so known() is false.
ScanResult scan(Store &store, const QString &code)
{
    ScanResult r;
    r.code = BarcodeDigits::normalized(code);
    if (r.code.isEmpty())
        return r;
    r.rows = withCode(store, r.code);
    QList<PriceRow> candidates;
    // Each part the code stands on contributes its live price row, if it has one.
    for (const BarcodeRow &row : std::as_const(r.rows))
        if (const std::optional<PriceRow> p = livePriceRow(store, row.part))
            candidates << *p;
    // A code on no part is tried as a part number. When that finds no rows either, the result
    // stays unknown.
    if (r.rows.isEmpty()) {
        candidates = rowsOfNumber(store, r.code);
        if (candidates.isEmpty())
            return r;
    }
    // When code rows exist but none has a live price row, the part comes from the oldest code row
    // and priceRow stays empty.
    r.partNumber = r.rows.isEmpty() ? r.code : r.rows.first().part.partNumber;
    sortForCounter(candidates);
    // The winning price row also decides the part number. For example, if the code stands on parts
    // X (out of stock) and Y (in stock), Y's row and number are returned.
    if (!candidates.isEmpty()) {
        r.priceRow = candidates.first();
        r.partNumber = r.priceRow->partNumber;
    }
    return r;
}

// The label code falls back to the part number when the part has no code.
PartLabel labelFor(Store &store, const PartKey &part)
{
    const std::optional<PriceRow> row = livePriceRow(store, part);
    if (!row)
        throw UserError(noPriceRowText(part));
    PartLabel label{row->partNumber, row->partName, row->partNumber, row->roznica};
    // Reads only this exact part's codes, oldest first. The find below therefore picks the oldest
    // code of the first kind present, trying Own, then Maker, then Supplier.
    const QList<BarcodeRow> codes = ofPart(store, part.partNumber, part);
    for (BarcodeKind k : {BarcodeKind::Own, BarcodeKind::Maker, BarcodeKind::Supplier}) {
        const auto it =
            std::find_if(codes.begin(), codes.end(), [k](const BarcodeRow &c) { return c.kind == k; });
        if (it != codes.end()) {
            label.code = it->code;
            break;
        }
    }
    return label;
}

// Labels the first row of the number after sorting, so the label follows the row a counter scan
// would pick.
PartLabel labelForNumber(Store &store, const QString &partNumber)
{
    const QList<PriceRow> rows = rowsOfNumber(store, partNumber);
    if (rows.isEmpty())
        throw UserError(QStringLiteral("Товара %1 нет в прайсе").arg(partNumber));
    return labelFor(store, {rows.first().partNumber, rows.first().groupCode, rows.first().supplier});
}

// Only UserError is caught per code. Any other exception leaves the loop and reaches the caller.
// No user check is made here; userName is written as given.
ListResult addFromPriceList(Store &store, const QString &userName,
                            const QList<QPair<PartKey, QString>> &codes)
{
    ListResult result;
    for (const auto &[part, code] : codes) {
        // Blank codes are neither added nor counted.
        if (code.trimmed().isEmpty())
            continue;
        // Each month's list repeats the codes already kept: those are no news, not a problem.
        const QString kept = BarcodeDigits::normalized(code);
        // A code already on this same part is passed over without being counted as skipped.
        const QList<BarcodeRow> had = withCode(store, kept);
        if (std::any_of(had.cbegin(), had.cend(), [&](const BarcodeRow &r) { return r.part == part; }))
            continue;
        // A savepoint per code: one wrong code costs only itself.
        Transaction one(store);
        try {
            // Passes the code as the list has it; addChecked normalizes it again before checking.
            addChecked(store, userName, part, code, std::nullopt);
            one.commit();
            ++result.added;
        } catch (const UserError &e) {
            ++result.skipped;
            result.problems << e.message();
        }
    }
    return result;
}

} // namespace Barcodes
