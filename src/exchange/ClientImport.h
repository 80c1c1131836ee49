#pragma once

#include <QString>
#include <functional>

class Store;
struct ActingUser;

struct ClientImportResult
{
    qint64 lines = 0;   // lines read
    qint64 added = 0;   // clients appended
    qint64 skipped = 0; // lines without a name, skipped silently
    qint64 warned = 0;  // lines skipped with a warning
};

// Appends clients from a TAB-separated Windows-1251 file: NAME, CONTACTER, TYPE, PHONES, FAX, ADDRESS,
// COD_NDS and COD_SVID (the rest of the line). Each client goes in a savepoint of the import's
// transaction: a line the store refuses (a field too wide) is warned about and leaves nothing behind.
class ClientImport
{
public:
    static QString noTypeText(const QString &name);
    static QString failedText(const QString &name);
    static QString doneText(); // "Загрузка завершена"
    static QString refusedText();

    // `warn` gets the warning text the user is shown and, separately, the store's reason where there is
    // one. The missing file comes as UserError.
    static ClientImportResult run(Store &store, const ActingUser &user, const QString &file,
                                  const std::function<void(const QString &text, const QString &reason)> &warn);
};
