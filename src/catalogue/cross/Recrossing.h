#pragma once

#include <QString>
#include <functional>

class Store;

struct RecrossingResult
{
    int stage1 = 0; // part numbers of own stock brought in line
    int stage2 = 0; // part numbers of price lists brought in line
    QString logFile;
};

// The re-crossing run ("Кроссировка товара"): brings the CROSSNUMBER copies in skltovar, prihtovar and
// price in line with the dictionary and logs every change into "cross_change.txt" (Windows-1251).
// Each part number's change is committed on its own, so an error keeps the work done so far, as the log
// shows it. Retired price rows ("0000000000") are never touched.
class Recrossing
{
public:
    static QString refusedText();
    static QString logName() { return QStringLiteral("cross_change.txt"); }
    // Refused with refusedText() for a level other than manager, director or administrator.
    static RecrossingResult run(Store &store, const QString &level, const QString &reportsDir,
                                const std::function<void(const QString &)> &waitText = {});
};
