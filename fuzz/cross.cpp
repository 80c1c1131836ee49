// The cross-reference exchange table. The first byte chooses the form the rest takes: even, the table's
// database file as it arrives; odd, the text lines the table is built from before it is imported.
#include "support/FuzzStore.h"

#include "catalogue/cross/CrossExchangeFile.h"
#include "catalogue/cross/CrossImport.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace {

class Answers : public CrossImportListener
{
public:
    CrossDecision conflict(const CrossConflict &c) override
    {
        switch (m_asked++ % 4) {
        case 0:
            return {CrossDecision::Add, c.collected.value(0)};
        case 1:
            return {CrossDecision::New, {}};
        case 2:
            return {CrossDecision::Skip, {}};
        default:
            return {CrossDecision::Abort, {}};
        }
    }

private:
    int m_asked = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString path = QDir(FuzzShop::workDir()).filePath(CrossExchangeFile::fileName());
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    FuzzShop::Round round;
    try {
        if (data[0] % 2 == 0) {
            FuzzShop::writeInput(CrossExchangeFile::fileName(), data + 1, size - 1);
        } else {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
            CrossExchangeFile::build(path, text.split(QLatin1Char('\n')));
        }
        Answers answers;
        CrossImport(FuzzShop::store(), QStringLiteral("A"), answers).run(path);
    } catch (const StoreError &) {
    }
    return 0;
}
