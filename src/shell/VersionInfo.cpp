#include "shell/VersionInfo.h"

#include "BuildInfo.h"

VersionInfo VersionInfo::fromBuild()
{
    VersionInfo v;
    // One build string serves both FileVersion and ProductVersion.
    const QString version = QStringLiteral(DETALIX_VERSION);
    v.setValue(QStringLiteral("FileDescription"), QStringLiteral("Detalix"));
    v.setValue(QStringLiteral("FileVersion"), version);
    v.setValue(QStringLiteral("InternalName"), QStringLiteral("detalix"));
    v.setValue(QStringLiteral("LegalCopyright"), QStringLiteral("2026 Detalix"));
    v.setValue(QStringLiteral("OriginalFileName"), QStringLiteral("detalix"));
    v.setValue(QStringLiteral("ProductName"), QStringLiteral("Учет автозапчастей"));
    v.setValue(QStringLiteral("ProductVersion"), version);
    v.setValue(QStringLiteral("Comments"), QStringLiteral(DETALIX_COMMENTS));
    return v;
}

const QStringList &VersionInfo::names()
{
    // Ten names, including CompanyName and LegalTradeMarks, which fromBuild never sets; those two
    // read as "None".
    static const QStringList list{QStringLiteral("CompanyName"),      QStringLiteral("FileDescription"),
                                  QStringLiteral("FileVersion"),      QStringLiteral("InternalName"),
                                  QStringLiteral("LegalCopyright"),   QStringLiteral("LegalTradeMarks"),
                                  QStringLiteral("OriginalFileName"), QStringLiteral("ProductName"),
                                  QStringLiteral("ProductVersion"),   QStringLiteral("Comments")};
    return list;
}

QString VersionInfo::value(const QString &name) const
{
    const QString v = m_values.value(name);
    // QMap::value gives an empty string for a missing key, so missing and empty values both become
    // "None".
    return v.isEmpty() ? QStringLiteral("None") : v;
}

// Setting a name again replaces the earlier value.
void VersionInfo::setValue(const QString &name, const QString &value) { m_values.insert(name, value); }

QString VersionInfo::splashLine() const
{
    // When either value is unset, the text "None" appears in its place in the line.
    return QStringLiteral("ver.") + fileVersion() + QStringLiteral(" © ") + legalCopyright();
}
