#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The ten version strings the splash, the window titles and the About window show. They come from the
// build (project version and fixed texts); a name the build gives no value gets "None".
class VersionInfo
{
public:
    static VersionInfo fromBuild();
    static const QStringList &names();

    QString value(const QString &name) const; // "None" for a name without a value
    void setValue(const QString &name, const QString &value);

    QString fileDescription() const { return value(QStringLiteral("FileDescription")); }
    QString fileVersion() const { return value(QStringLiteral("FileVersion")); }
    QString legalCopyright() const { return value(QStringLiteral("LegalCopyright")); }
    QString productName() const { return value(QStringLiteral("ProductName")); }

    // "ver." + FileVersion + " © " + LegalCopyright, the second line of the splash.
    QString splashLine() const;

private:
    QMap<QString, QString> m_values;
};
