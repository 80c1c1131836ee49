/*
 * Runs the command-line tool as different users and checks exit codes, prompts, printed counters
 * and warnings for the price and group exports and for the group, client and stock imports. SetUp
 * seeds two salesmen of levels M and B with one password, a firm, a visible supplier with one
 * group, and two price rows. One of those rows points at a group that does not exist. cli adds the
 * home directory and user to every call and passes the password through the environment.
 */
#include "ExchangeFilesFixture.h"

#include "store/Passwords.h"

using namespace ExchangeFiles;

namespace {

class ExchangeFileCommandsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base SetUp skipped the test, nothing is seeded.
        if (IsSkipped())
            return;
        // Both salesmen get the same hashed password, which cli supplies for any user other than
        // Admin.
        for (auto [name, level] : {std::pair{"ivanov", "M"}, std::pair{"buh", "B"}})
            RowWriter::insert(store(), QStringLiteral("salesman"),
                              {{QStringLiteral("NAME"), QString::fromLatin1(name)}, {QStringLiteral("FLN"), QString::fromLatin1(name)},
                               {QStringLiteral("PASS"), Passwords::hash(QStringLiteral("secret"))},
                               {QStringLiteral("LEVEL"), QString::fromLatin1(level)}});
        setFirm(store(), QStringLiteral("SHOP"), QStringLiteral("Магазин"), QStringLiteral("WH0"));
        addSupplier(store(), QStringLiteral("AVT"), true);
        addGroup(store(), QStringLiteral("FLT"), QStringLiteral("AVT"), 0);
        addPrice(store(), {"AVT", "OC-90", "FLT", "Фильтр", "0000000001", "10", {0, 1}});
        // NOGRP has no group row, which the export later reports as a warning without failing.
        addPrice(store(), {"AVT", "X-1", "NOGRP", "Без группы", "0000000002", "10", {0, 1}});
    }
    int cli(const QString &user, QStringList args, QString *out, QString *err)
    {
        // Admin authenticates with the store's admin password, every other user with the password
        // seeded in SetUp.
        const QString password = user == QLatin1String("Admin") ? TestStore::adminPassword() : QStringLiteral("secret");
        args << QStringLiteral("--home") << db().home().path() << QStringLiteral("--user") << user;
        return runCli(args, out, err, {QStringLiteral("DETALIX_PASSWORD=") + password});
    }
};

TEST_P(ExchangeFileCommandsTest, ExportsKeepTheGatesAndTheQuestion)
{
    QString out, err;
    const QString uni = QDir(db().home().reportsDir()).filePath(QStringLiteral("shop.uni"));
    // A level B user is refused the price export even with --yes and gets exit code 1.
    EXPECT_EQ(cli(QStringLiteral("buh"), {QStringLiteral("export"), QStringLiteral("actExportUNI"), QStringLiteral("--yes")}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Выгрузка прайса доступна только"))) << err.toStdString();
    // Without --yes the command prints its question, exits 1 and writes no file.
    EXPECT_EQ(cli(QStringLiteral("ivanov"), {QStringLiteral("export"), QStringLiteral("actExportUNI")}, &out, &err), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Вы хотите выгрузить свой прайс?"))) << out.toStdString();
    EXPECT_FALSE(QFile::exists(uni));

    EXPECT_EQ(cli(QStringLiteral("ivanov"), {QStringLiteral("export"), QStringLiteral("actExportUNI"), QStringLiteral("--yes")}, &out, &err), 0)
        << err.toStdString();
    // On success the last printed line is the written file's native path.
    EXPECT_TRUE(out.trimmed().endsWith(QDir::toNativeSeparators(uni))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("Группа не найдена: NOGRP (AVT)"))) << err.toStdString();
    // The exported line for OC-90 starts with SHOP1, not with the group code FLT.
    EXPECT_TRUE(readAll(uni).contains("SHOP1\tOC-90\t"));
    // Group export is refused for level M, as GroupExchange::exportGroups also refuses it.
    EXPECT_EQ(cli(QStringLiteral("ivanov"), {QStringLiteral("export"), QStringLiteral("actExportGroup"), QStringLiteral("--yes")}, &out, &err), 1);
}

TEST_P(ExchangeFileCommandsTest, ImportsPrintTheirCountersAndWarnings)
{
    QDir().mkpath(db().home().importDir());
    QString out, err;
    // FLT's discount goes from 0 to 12, giving one changed group; X has a one-character code and
    // counts as one error.
    const QString ung = writeBytes(QDir(db().home().importDir()).filePath(QStringLiteral("g.ung")),
                                   cp1251Lines({QStringLiteral("UNIGROUP\tAVT\tАвто\t01.03.2026"), QStringLiteral("FLT\t\t12"),
                                                QStringLiteral("X\t")}));
    EXPECT_EQ(cli(QStringLiteral("ivanov"), {QStringLiteral("import-ung"), ung, QStringLiteral("--yes")}, &out, &err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Изменено:\t1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Ошибок:\t1"))) << out.toStdString();

    const QString clients = writeBytes(QDir(db().home().importDir()).filePath(QStringLiteral("c.txt")),
                                       cp1251Lines({QStringLiteral("Склад\t\tПоставщик"), QStringLiteral("Новый\t\tСТО")}));
    // The client import is refused to ivanov and allowed to Admin.
    EXPECT_EQ(cli(QStringLiteral("ivanov"), {QStringLiteral("import-clients"), clients}, &out, &err), 1);
    EXPECT_EQ(cli(QStringLiteral("Admin"), {QStringLiteral("import-clients"), clients}, &out, &err), 0) << err.toStdString();
    // The missing client type is only a warning on stderr: the import still adds one client and
    // exits 0.
    EXPECT_TRUE(err.contains(QStringLiteral("Для СКЛАД не указан тип клиента."))) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Добавлено:\t1"))) << out.toStdString();

    // No stock table: the import stops before anything is written.
    EXPECT_EQ(cli(QStringLiteral("Admin"), {QStringLiteral("import-amob")}, &out, &err), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("xmag2.dbf"))) << err.toStdString();
}

INSTANTIATE_ENGINES(ExchangeFileCommandsTest);

} // namespace
