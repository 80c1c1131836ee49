#pragma once

#include <QByteArray>
#include <QString>

class Store;

// The header of a UNIGROUP file: tag, supplier, supplier name and the rest of the line (the date from
// which the data hold, shown to the user only).
struct UngHeader
{
    QString tag;
    QString supplier; // upper-cased
    QString name;
    QString dateText;
    bool isUniGroup() const { return tag.toUpper() == QLatin1String("UNIGROUP"); }
};

// One data line of a UNIGROUP file, parsed but not yet applied.
struct UngLine
{
    bool valid = false;        // false: code "0001" (no TAB, or a code field shorter than 2 characters)
    QString code;              // upper-cased
    QString name;              // may be empty: the name stays (or a default is made for a new group)
    bool hasDiscount = false;  // the discount text is a non-empty run of digits
    int discount = 0;          // clamped at 99

    static UngLine parse(const QByteArray &raw);
};

struct UngImportResult
{
    qint64 lines = 0;   // data lines read
    qint64 added = 0;
    qint64 updated = 0;
    qint64 errors = 0;  // lines logged
    bool supplierAdded = false;
    QString supplierName;
    QString supplierMessage() const;
};

// Group names and discounts from suppliers ("*.ung"), and the export of the shop's own group table.
class GroupExchange
{
public:
    static QString notUniGroupText();
    static QString questionText(const UngHeader &header);
    static QString waitText();            // "Загрузка групп. Ожидайте..."
    static QString exportQuestionText();  // "Вы хотите выгрузить свои группы товара ?"
    static QString exportWaitText();      // "Выгрузка групп. Ожидайте..."
    static QString importRefusedText();
    static QString exportRefusedText();
    static QString errorLogName();        // "errors_g.log"
    static QString defaultName(const QString &code); // "Автозапчасти " + code

    // Reads line 1; the missing file and a header that is not UNIGROUP come as UserError.
    static UngHeader inspect(const QString &file);
    // Loads every data line in one transaction, each line in a savepoint of its own: a line the store
    // refuses is logged as "0002" with the store's message and leaves nothing behind. The error log is
    // rewritten in `importDir`.
    static UngImportResult importFile(Store &store, const QString &level, const QString &file,
                                      const QString &importDir);

    static QString exportFileName(Store &store); // "<firm>_grp.txt"
    // Writes the group table into `dir`; returns the file's path.
    static QString exportGroups(Store &store, const QString &level, const QString &dir);
};
