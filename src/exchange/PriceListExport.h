#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class Store;

struct PriceExportResult
{
    QString path;
    qint64 lines = 0;          // parts written
    qint64 skipped = 0;        // parts left out because their group is not in the directory
    QStringList missingGroups; // "code (supplier)" of those groups, each once
};

// The shop's own offer: the parts of the suppliers marked "Выводить прайс" in stock at a supplier
// warehouse or in the shop, as a UNIPRICE file for partners ("<firm>.uni") or as "import.txt" for clients.
class PriceListExport
{
public:
    enum class Kind { Uni, Client };

    static QString questionText();      // "Вы хотите выгрузить свой прайс?"
    static QString waitText();          // "Выгрузка прайса. Ожидайте..."
    static QString noSuppliersText();   // "Не указаны поставщики для выгрузки прайса."
    static QString refusedText();
    static QString groupMissingText(const QString &code); // "Группа не найдена: " + code
    static QString clientFileName();    // "import.txt"
    static QString fileName(Store &store, Kind kind);
    static QString actionName(Kind kind); // the gate: "actExportUNI" or "actExportClient"

    // Writes the file into `dir` (the previous file stays when anything fails) and returns what was
    // written. `progress` is called every few thousand parts with the count so far.
    static PriceExportResult run(Store &store, const QString &level, Kind kind, const QString &dir,
                                 const QDate &today, const std::function<void(qint64)> &progress = {});
};
