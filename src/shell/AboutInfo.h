#pragma once

#include <QString>

// What the About window shows: the product name, the version line, the comment text with the address
// of its link (no address: the comment is plain text), and where the change history is read from.
struct AboutInfo
{
    QString productName;
    QString versionLine;
    QString comment;
    QString link;
    // "history.html" of the program directory, else the one installed with the program; empty when none.
    QString historyFile;

    static AboutInfo fromBuild(const QString &programDir, const QString &executableDir);
    static QString legend();
};
