#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class Store;

using FirmValues = QMap<QString, QVariant>; // column name (upper case) -> value as the store reads it

// The active firm (the single `settings` row) and the directory of firms (`owners`): reading and saving
// the row, and copying a firm between the two.
class Firms
{
public:
    // The pages "Общие", "Параметры" and "Фирмы" are closed to managers and to unknown levels.
    static bool canEditFirm(const QString &level);

    // Columns of the page "Общие" and of the page "Параметры".
    static const QStringList &commonColumns();
    static const QStringList &parameterColumns();
    // What "Фирмы --> Общие" copies: the firm's details without the document counters.
    static const QStringList &activatedColumns();

    static FirmValues readSettings(Store &store);
    // Saves the given columns of the settings row (only columns of commonColumns and parameterColumns).
    static void saveSettings(Store &store, const QString &level, const FirmValues &values);

    static QString savedToDirectoryText() { return QStringLiteral("Данные успешно сохранены в справочнике"); }
    static QString activatedText() { return QStringLiteral("Активные реквизиты изменены успешно"); }
    static QString failedText(const QString &engineMessage);

    // "Общие --> Фирмы": the active firm, counters included, into the firm with the same short name, or into
    // a new firm row. Returns true when a new row was added. Errors throw StoreError with failedText().
    static bool commonToOwners(Store &store, const QString &level);
    // "Фирмы --> Общие": the given firm's details become the active ones; the counters stay.
    static void ownersToCommon(Store &store, const QString &level, const FirmValues &firm);
};
