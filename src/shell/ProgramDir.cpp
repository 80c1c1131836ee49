/*
 * Fixes the program directory as a clean absolute path at construction and builds every other path
 * by joining a name to it, so detalix.ini and the working directories follow it. resolve picks the
 * directory in this order: the command line value, then DETALIX_HOME, then the per-user data
 * directory when a share/detalix directory sits beside the executable's directory, and otherwise
 * the executable's directory itself.
 */
#include "shell/ProgramDir.h"

#include "store/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ProgramDir::ProgramDir(QString path)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
}

ProgramDir ProgramDir::resolve(const QString &homeOption, const QString &executableDir)
{
    // The command line value wins even over the environment.
    if (!homeOption.isEmpty())
        return ProgramDir(homeOption);
    const QString env = qEnvironmentVariable("DETALIX_HOME");
    if (!env.isEmpty())
        return ProgramDir(env);
    // An installed program's directory is shared and read-only: each user's shop lives in his own data
    // directory (~/.local/share/detalix).
    if (!executableDir.isEmpty() && QFileInfo(QDir(executableDir).filePath(QStringLiteral("../share/detalix"))).isDir())
        return ProgramDir(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                              .filePath(QStringLiteral("detalix")));
    // A relative value is made absolute against the current directory by the constructor.
    return ProgramDir(executableDir);
}

QString ProgramDir::iniFile() const { return file(QStringLiteral("detalix.ini")); }
QString ProgramDir::importDir() const { return file(QStringLiteral("import")); }
QString ProgramDir::ordersDir() const { return file(QStringLiteral("orders")); }
QString ProgramDir::reportsDir() const { return file(QStringLiteral("reports")); }
QString ProgramDir::file(const QString &name) const { return QDir(m_path).filePath(name); }

void ProgramDir::createWorkingDirs() const
{
    // The program directory comes first, then its subdirectories. mkpath also creates missing
    // parents and succeeds for a directory that already exists. The first failure throws, so the
    // directories after it are not created.
    for (const QString &dir : {m_path, importDir(), ordersDir(), reportsDir()})
        if (!QDir().mkpath(dir))
            throw StoreError(QStringLiteral("Не удалось создать каталог %1").arg(dir));
}
