#include "ReportTestSupport.h"
#include "reporting/ReportWriter.h"
#include "store/StoreError.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ReportTest::readFile;

TEST(ReportWriter, WritesWindows1251WithCrLfAndOverwrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    {
        ReportWriter out(path);
        for (int i = 0; i < 100; ++i)
            out.line(QStringLiteral("a long line that the next run must not leave behind %1").arg(i));
        out.finish();
    }
    {
        ReportWriter out(path);
        out.line(QStringLiteral("№ п/п ОТЧЕТ"));
        out.empty();
        out.ruler({2, 1});
        out.noData();
        out.line(QString::fromUtf8("ї→\xF0\x9F\x94\xA7"));
        out.finish();
        EXPECT_EQ(out.linesWritten(), 6);
    }
    // "№" is 0xB9 in Windows-1251; "О" 0xCE, "Т" 0xD2, "Е" 0xC5, "Ч" 0xD7.
    const QByteArray expected = QByteArray("\xB9 \xEF/\xEF \xCE\xD2\xD7\xC5\xD2\r\n\r\n--+-\r\n\r\n")
        + QStringEncoder("windows-1251").encode(QStringLiteral("Нет данных за указанный период")) + "\r\n"
        + "\xBF??\r\n"; // "ї" is in the code page, an arrow and a wrench (two UTF-16 units) are not
    EXPECT_EQ(readFile(path), expected);
}

TEST(ReportWriter, CreatesTheFileOnlyWhenTheReportWritesOrFinishes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reportr.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous run\r\n");
    }
    {
        // A report whose queries fail before its first line leaves the previous file as it was.
        ReportWriter out(path);
    }
    EXPECT_EQ(readFile(path), QByteArray("previous run\r\n"));
    {
        ReportWriter out(path);
        out.finish();
    }
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(readFile(path), QByteArray());
}

TEST(ReportWriter, AFileThatCannotBeCreatedIsAnErrorNamingIt)
{
    QTemporaryDir dir;
    // A directory of the report's name stands where the file should go.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("report.txt")));
    const QString path = dir.filePath(QStringLiteral("report.txt"));
    ReportWriter out(path);
    try {
        out.line(QStringLiteral("ОТЧЕТ"));
        FAIL() << "the line must fail";
    } catch (const StoreError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не могу создать файл:\r") + path)) << e.what();
    }
}
