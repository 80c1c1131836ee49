#pragma once

#include <QString>

// The program directory: `--home DIR`, else $DETALIX_HOME, else the directory of the executable. It holds
// detalix.ini and the working directories import/, orders/, reports/ (and the SQLite store by default).
class ProgramDir
{
public:
    explicit ProgramDir(QString path);
    // Resolves the directory from the command line value (may be empty) and the environment.
    static ProgramDir resolve(const QString &homeOption, const QString &executableDir);

    const QString &path() const { return m_path; }
    QString iniFile() const;
    QString importDir() const;
    QString ordersDir() const;
    QString reportsDir() const;
    QString file(const QString &name) const;
    // Creates the directory and its working directories; throws StoreError naming the one that failed.
    void createWorkingDirs() const;

private:
    QString m_path;
};
