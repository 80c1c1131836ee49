/*
 * Tests ClientImport::run, which loads clients from a tab-separated cp1251 text file into the
 * clients table on behalf of an acting user. It passes each line it warns about to a callback as a
 * display text and a reason. The result counts lines read, clients added, lines skipped and
 * warnings given.
 */
#include "ExchangeFilesFixture.h"

#include "exchange/ClientImport.h"
#include "shell/ActingUser.h"
#include "store/StoreError.h"

using namespace ExchangeFiles;

namespace {

class ClientImportTest : public EngineTest
{
protected:
    // Writes the lines cp1251-encoded as clients.txt in the import directory, creating the
    // directory first, and returns the file's path.
    QString file(const QStringList &lines)
    {
        QDir().mkpath(db().home().importDir());
        return writeBytes(QDir(db().home().importDir()).filePath(QStringLiteral("clients.txt")), cp1251Lines(lines));
    }
};

TEST_P(ClientImportTest, LoadsClientsAndWarnsAboutTheRest)
{
    // A 61-character contact person makes the Широкий line fail on insert, and the reason names
    // CONTACTER.
    const QString wide(61, QLatin1Char('x'));
    const QString f = file({QStringLiteral(" ооо Ромашка \tИванов И.И.\tСТО\t044 123\t044 124\tКиев, ул. Лесная 1\t1234567890\tСв 12\t3"),
                            QStringLiteral("x\tкороткое имя\tСТО"),
                            QStringLiteral("Склад Север\tПетров\tПоставщик\t\t\t\t\t"),
                            QStringLiteral("Широкий\t") + wide + QStringLiteral("\tМагазин\t\t\t\t\t"),
                            QStringLiteral("Петренко\t\tЧастное лицо"),
                            QString()});
    QStringList warnings, reasons;
    const ClientImportResult r =
        ClientImport::run(store(), ActingUser{QStringLiteral("Admin"), QStringLiteral("A")}, f,
                          [&](const QString &text, const QString &reason) {
                              warnings << text;
                              reasons << reason;
                          });
    // There are six lines, counting the final empty one. Ромашка and Петренко are added, Склад
    // Север and Широкий are warned about, and the other two are skipped without a warning.
    EXPECT_EQ(r.lines, 6);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(r.warned, 2);
    EXPECT_EQ(warnings, (QStringList{
                            QStringLiteral("Для СКЛАД СЕВЕР не указан тип клиента.\rПропускаем и загружаем дальше."),
                            QStringLiteral("Ошибка добавления клиента:\rШИРОКИЙ\rПропускаем и загружаем дальше.")}));
    EXPECT_TRUE(reasons.value(1).contains(QStringLiteral("CONTACTER"))) << reasons.value(1).toStdString();

    // Names come back trimmed and upper-cased, while the other fields keep their case.
    SqlQuery q(store(), QStringLiteral("SELECT NAME, CONTACTER, TYPE, PHONES, FAX, ADDRESS, COD_NDS, COD_SVID FROM clients "
                                       "WHERE ID > 0 ORDER BY ID"));
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < 8; ++i)
            f << q.value(i).toString();
        rows << f.join(QLatin1Char('|'));
    }
    // The last field is the rest of the line.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("ООО РОМАШКА|Иванов И.И.|СТО|044 123|044 124|Киев, ул. Лесная 1|1234567890|Св 12\t3"),
                                 QStringLiteral("ПЕТРЕНКО||Частное лицо|||||")}));
}

TEST_P(ClientImportTest, OnlyTheAdministratorImports)
{
    const QString f = file({QStringLiteral("Петренко\t\tЧастное лицо")});
    // A non-administrator is refused, and so is a missing file even for Admin; neither attempt
    // adds a client.
    EXPECT_THROW(ClientImport::run(store(), ActingUser{QStringLiteral("d"), QStringLiteral("D")}, f, {}), UserError);
    EXPECT_THROW(ClientImport::run(store(), ActingUser{QStringLiteral("Admin"), QStringLiteral("A")},
                                   f + QStringLiteral(".missing"), {}),
                 UserError);
    EXPECT_EQ(count(store(), QStringLiteral("clients"), QStringLiteral("ID > 0")), 0);
}

INSTANTIATE_ENGINES(ClientImportTest);

} // namespace
