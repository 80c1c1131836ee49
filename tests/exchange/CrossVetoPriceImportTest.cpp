/*
 * Checks that a UNI price import respects a cross veto, both while the vetoed part still has its
 * cross row and after that row is deleted, and that the listener is never asked about it. The
 * fixture writes the list lines as a Windows-1251 file in the import directory. It fills the
 * import options from what PriceImport::inspect reads in that file, then runs the import. Each
 * check afterwards reads the cross table, price table, cross history or error log directly.
 */
#include "ExchangeFixture.h"

#include "catalogue/cross/CrossHistory.h"
#include "catalogue/cross/CrossRows.h"
#include "catalogue/cross/CrossVetoes.h"
#include "exchange/PriceImport.h"
#include "shell/ActingUser.h"
#include "store/SqlQuery.h"

#include <QDir>
#include <QStringDecoder>

namespace {

// Records each part the import asks about and answers Add with the first offered cross number, or
// an empty string when none is offered, so any question shows up in asked.
class AskingListener : public PriceImportListener
{
public:
    QStringList asked;
    CrossAnswer askCross(const QString &part, const QString &, const QStringList &numbers) override
    {
        asked << part;
        return {CrossAnswer::Add, numbers.value(0)};
    }
};

class CrossVetoPriceImportTest : public EngineTest
{
protected:
    QString path(const QString &name) { return QDir(db().home().importDir()).filePath(name); }
    // Returns the part's cross group, or an empty string when the part has no cross row.
    QString crossOf(const QString &part)
    {
        SqlQuery q(store(), QStringLiteral("SELECT CROSSNUMBER FROM \"cross\" WHERE PARTNUMBER = :p"));
        q.bind(QStringLiteral("p"), part).exec();
        return q.next() ? q.text(QStringLiteral("CROSSNUMBER")) : QString();
    }
    // Fills the options as loadUni does, so the supplier name, coefficient and price date come
    // from the file header; the error log goes to a fixed path the test reads back.
    PriceImportResult load(const QStringList &lines, AskingListener &l)
    {
        const QString file = writeUni(path(QStringLiteral("p.uni")), lines);
        const UniFileInfo info = PriceImport::inspect(store(), file);
        PriceImportOptions o;
        o.file = file;
        o.supplierName = info.header.name;
        o.coefficient = info.coefficient;
        o.priceDate = info.priceDate;
        o.errorLog = path(QStringLiteral("errors.log"));
        PriceImport import(store(), l);
        return import.run(o);
    }
};

TEST_P(CrossVetoPriceImportTest, APriceListNeverBringsAVetoedPartBack)
{
    const QString a = QStringLiteral("0000000005");
    // XZ. shares the short number XZ, so after the veto and the later deletion of XZ's row that
    // short number still leads only to group a.
    addCross(store(), QStringLiteral("XZ."), QStringLiteral("XZ"), a);
    addCross(store(), QStringLiteral("XZ"), QStringLiteral("XZ"), a);
    addCross(store(), QStringLiteral("YZ"), QStringLiteral("YZ"), a);
    const ActingUser director{QStringLiteral("dir"), QStringLiteral("D")};
    // veto returns the group the part was moved to; later checks compare against it.
    const QString moved =
        CrossVetoes::veto(store(), director, QStringLiteral("XZ"), a, QStringLiteral("чужой каталог"));
    const QString header = QStringLiteral("UNIPRICE\tSUP1\tПоставщик Один\t01.02.2004\t100");

    // A list carrying the vetoed part keeps it in its own group and records nothing new for it.
    AskingListener first;
    const PriceImportResult loaded =
        load({header, QStringLiteral("ab\tXZ\tФильтр\t100"), QStringLiteral("ab\tNEW-1\tФильтр\t100")},
             first);
    EXPECT_EQ(loaded.counters.errors, 0)
        << QString::fromLatin1(readAll(path(QStringLiteral("errors.log")))).toStdString()
        << loaded.error.toStdString();
    EXPECT_TRUE(first.asked.isEmpty());
    EXPECT_EQ(crossOf(QStringLiteral("XZ")), moved);
    EXPECT_EQ(scalar(store(), QStringLiteral("SELECT CROSSNUMBER FROM price WHERE PARTNUMBER = 'XZ'")),
              moved);
    // A part the list adds tells which supplier and list it came from.
    const QList<CrossLogEntry> added = CrossHistory::ofPart(store(), QStringLiteral("NEW-1"));
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0].source, CrossLogEntry::PriceImport);
    EXPECT_TRUE(added[0].origin.startsWith(QStringLiteral("SUP1"))) << added[0].origin.toStdString();
    // The origin date is the header's 01.02.2004.
    EXPECT_EQ(added[0].originDate, QDate(2004, 2, 1));

    // The part's row was deleted by hand: its short number now finds only the group it was vetoed from,
    // so the list gives it a group of its own without asking, and the log says why.
    CrossRows::remove(store(), QStringLiteral("XZ"));
    AskingListener second;
    const PriceImportResult r = load({header, QStringLiteral("ab\tXZ\tФильтр\t100")}, second);
    EXPECT_TRUE(second.asked.isEmpty());
    EXPECT_FALSE(crossOf(QStringLiteral("XZ")).isEmpty());
    EXPECT_NE(crossOf(QStringLiteral("XZ")), a);
    EXPECT_EQ(r.counters.errors, 0);
    // The log is read as Windows-1251 because the veto reason in it is Cyrillic text.
    QStringDecoder decode("windows-1251");
    const QString log = decode(readAll(path(QStringLiteral("errors.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("0007|000001|ab\tXZ"))
                && log.contains(QStringLiteral("чужой каталог")))
        << log.toStdString();
}

INSTANTIATE_ENGINES(CrossVetoPriceImportTest);

} // namespace
