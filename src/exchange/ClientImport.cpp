/*
 * Reads clients line by line through UniReader and saves each one through Clients::save, inside
 * one transaction that commits after the last line. The user's level is checked first. Lines whose
 * first field is shorter than two bytes, or whose name is blank, are skipped silently. Lines with
 * an unknown client type, or that the store refuses, are counted as warned and reported through
 * the optional callback, and reading continues.
 */
#include "exchange/ClientImport.h"

#include "exchange/UniReader.h"
#include "sales/Clients.h"
#include "shell/ActingUser.h"
#include "shell/UserLevel.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

QString ClientImport::noTypeText(const QString &name)
{
    return QStringLiteral("Для ") + name + QStringLiteral(" не указан тип клиента.\rПропускаем и загружаем дальше.");
}

QString ClientImport::failedText(const QString &name)
{
    return QStringLiteral("Ошибка добавления клиента:\r") + name + QStringLiteral("\rПропускаем и загружаем дальше.");
}

QString ClientImport::doneText() { return QStringLiteral("Загрузка завершена"); }

QString ClientImport::refusedText() { return QStringLiteral("Импорт клиентов доступен только администратору"); }

ClientImportResult ClientImport::run(Store &store, const ActingUser &user, const QString &file,
                                     const std::function<void(const QString &, const QString &)> &warn)
{
    if (!UserLevel::may(user.level, QStringLiteral("actImportClients")))
        throw UserError(refusedText());
    UniReader reader(file);
    reader.open();
    ClientImportResult result;
    Transaction tx(store);
    reader.readLines([&](const UniLine &l) {
        ++result.lines;
        if (l.fields.isEmpty() || l.fields[0].size() < 2) {
            ++result.skipped;
            return true;
        }
        auto at = [&](int i) { return i < l.fields.size() ? UniReader::field(l.fields[i]) : QString(); };
        ClientRecord c;
        // Names are stored upper-cased.
        c.name = at(0).toUpper();
        if (c.name.isEmpty()) {
            ++result.skipped;
            return true;
        }
        c.contacter = at(1);
        c.type = at(2);
        c.phones = at(3);
        c.fax = at(4);
        c.address = at(5);
        c.codNds = at(6);
        // The eighth field takes the rest of the raw line from its start, so any further
        // separators stay inside COD_SVID.
        if (l.fields.size() > 7)
            c.codSvid = UniReader::field(QByteArrayView(l.raw).sliced(l.fields[7].data() - l.raw.constData()));
        // A type outside Clients::types() is warned about and the line is not saved.
        if (!Clients::types().contains(c.type)) {
            ++result.warned;
            if (warn)
                warn(noTypeText(c.name), {});
            return true;
        }
        try {
            Clients::save(store, user, c);
            ++result.added;
        } catch (const StoreError &e) {
            ++result.warned;
            if (warn)
                warn(failedText(c.name), e.message());
        }
        // Returning true for every line keeps the reader going to the end of the file.
        return true;
    }, {}, nullptr, 0);
    tx.commit();
    return result;
}
