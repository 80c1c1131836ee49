/*
 * Checks ExchangeFileWriter on files in a temporary directory. Output is Windows-1251 with CR LF
 * line ends, and the target is replaced only at commit. A writer dropped without commit leaves the
 * old file and no temporary file. The static helpers format money and dates as text.
 */
#include "files/ExchangeFileWriter.h"
#include "store/StoreError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns a marker instead of empty bytes when the file cannot be opened, so a missing file never
// compares equal to empty content.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// ASSERT_TRUE only leaves this helper on failure; the calling test goes on.
void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(ExchangeFileWriter, WritesCp1251LinesWithCleanFieldsAndReplacesOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeRaw(path, "old\r\n");
    {
        ExchangeFileWriter w(path);
        // The expected bytes show the tab inside the first field written as a space and the CR LF
        // inside the second as two spaces, so each field stays on one line.
        w.fields({QStringLiteral("Фильтр\tмасляный"), QStringLiteral("a\r\nb"), QStringLiteral("€ 中 😀")});
        w.line(QStringLiteral("ПР\t12,5"));
        EXPECT_EQ(read(path), QByteArray("old\r\n")) << "the target changes only at commit";
        w.commit();
        // fields writes one line, so the two calls give 2.
        EXPECT_EQ(w.linesWritten(), 2);
    }
    const QByteArray expected = QByteArray("\xD4\xE8\xEB\xFC\xF2\xF0 \xEC\xE0\xF1\xEB\xFF\xED\xFB\xE9\ta  b\t\x88 ? ?\r\n"
                                           "\xCF\xD0\t12,5\r\n");
    EXPECT_EQ(read(path), expected);
}

TEST(ExchangeFileWriter, AnAbandonedOrFailedExportLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    writeRaw(path, "old\r\n");
    {
        ExchangeFileWriter w(path);
        w.line(QStringLiteral("new"));
    } // no commit: an error happened before the last line
    EXPECT_EQ(read(path), QByteArray("old\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
    EXPECT_THROW(ExchangeFileWriter(dir.filePath(QStringLiteral("missing/out.txt"))), StoreError);
}

TEST(ExchangeFileWriter, StoreValuesAsText)
{
    const std::pair<const char *, const char *> cases[] = {
        {"100", "100"}, {"12.5", "12,5"}, {"123.45", "123,45"}, {"0.0001", "0,0001"}, {"-3.10", "-3,1"}, {"0", "0"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ExchangeFileWriter::money(Money::parse(QString::fromLatin1(in))), QString::fromLatin1(out)) << in;
    EXPECT_EQ(ExchangeFileWriter::money(std::optional<Money>()), QString());
    EXPECT_EQ(ExchangeFileWriter::date(QDate(2026, 3, 7)), QStringLiteral("07.03.2026"));
    EXPECT_EQ(ExchangeFileWriter::date(QDate()), QString());
}
