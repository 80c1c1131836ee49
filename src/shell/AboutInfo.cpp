/*
 * Gathers the About window's texts from the build's version data and looks for the change history
 * file in a fixed order of places.
 */
#include "shell/AboutInfo.h"

#include "BuildInfo.h"
#include "shell/VersionInfo.h"

#include <QDir>
#include <QFileInfo>

AboutInfo AboutInfo::fromBuild(const QString &programDir, const QString &executableDir)
{
    const VersionInfo v = VersionInfo::fromBuild();
    AboutInfo a;
    a.productName = v.productName();
    a.versionLine = v.splashLine();
    a.comment = v.value(QStringLiteral("Comments")).trimmed();
    a.link = QStringLiteral(DETALIX_WEBSITE).trimmed();
    const QString name = QStringLiteral("history.html");
    QStringList candidates;
    if (!programDir.isEmpty())
        candidates << QDir(programDir).filePath(name);
    if (!executableDir.isEmpty())
        candidates << QDir(executableDir).filePath(name)
                   << QDir(executableDir).filePath(QStringLiteral("../share/detalix/") + name);
    candidates << QDir(QStringLiteral(DETALIX_SOURCE_DATA_DIR)).filePath(name);
    candidates << QStringLiteral("/usr/share/detalix/") + name;
    // The first candidate that is an existing file wins, in this order: program directory,
    // executable directory, its ../share/detalix, the build's data directory, then
    // /usr/share/detalix. Empty directory arguments are skipped, and when no file is found
    // historyFile stays empty.
    for (const QString &c : candidates)
        if (QFileInfo(c).isFile()) {
            a.historyFile = QFileInfo(c).absoluteFilePath();
            break;
        }
    return a;
}

QString AboutInfo::legend()
{
    return QStringLiteral("[ + ] Добавлено    [ - ] Удалено    [ * ] Изменено    [ ! ] Важная информация");
}
