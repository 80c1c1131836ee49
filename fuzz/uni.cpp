// The UNI price list import over one input file.
#include "support/FuzzStore.h"

#include "exchange/PriceImport.h"
#include "store/SqlQuery.h"
#include "store/StoreError.h"

#include <QDir>
#include <cstdlib>

namespace {

// Answers the cross dialog in turn with each of its choices, so every branch of the load is reached.
class Answers : public PriceImportListener
{
public:
    CrossAnswer askCross(const QString &, const QString &, const QStringList &crossNumbers) override
    {
        switch (m_asked++ % 4) {
        case 0:
            return {CrossAnswer::Add, crossNumbers.value(0)};
        case 1:
            return {CrossAnswer::New, {}};
        case 2:
            return {CrossAnswer::Skip, {}};
        default:
            return {CrossAnswer::Abort, {}};
        }
    }

private:
    int m_asked = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Store &store = FuzzShop::store();
    const QString file = FuzzShop::writeInput(QStringLiteral("price.uni"), data, size);
    FuzzShop::Round round;
    try {
        const UniFileInfo info = PriceImport::inspect(store, file);
        Answers answers;
        PriceImport import(store, answers);
        PriceImportOptions o;
        o.file = file;
        o.supplierName = info.header.name;
        o.coefficient = info.coefficient;
        o.priceDate = info.priceDate;
        o.fullReload = size % 2 == 1;
        o.errorLog = QDir(FuzzShop::workDir()).filePath(QStringLiteral("errors.log"));
        o.sliceLines = 3;
        import.run(o);
    } catch (const StoreError &) {
        // A refusal with the user's text is the expected answer to a malformed file.
    }
    // Whatever the file held, every live price row keeps its cross row.
    SqlQuery orphans(store, QStringLiteral("SELECT COUNT(*) FROM price p WHERE p.CROSSNUMBER <> '0000000000' "
                                           "AND NOT EXISTS (SELECT 1 FROM \"cross\" c WHERE c.PARTNUMBER = p.PARTNUMBER)"));
    orphans.exec();
    if (orphans.next() && orphans.value(0).toLongLong() != 0)
        std::abort();
    return 0;
}
