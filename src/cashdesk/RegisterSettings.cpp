/*
 * Reads the register settings from the configuration. The default answer timeout is kept unless
 * EKKATimeout, after trimming, is a positive whole number; "0", "-5" and "abc" all leave 10
 * seconds.
 */
#include "cashdesk/RegisterSettings.h"

#include "shell/Config.h"

RegisterSettings RegisterSettings::fromConfig(const Config &config, int kind)
{
    RegisterSettings s;
    s.kind = kind;
    s.setHost(config.value(QStringLiteral("EKKAHost")).toString());
    bool ok = false;
    const int timeout = config.value(QStringLiteral("EKKATimeout")).toString().trimmed().toInt(&ok);
    if (ok && timeout > 0)
        s.answerTimeoutSeconds = timeout;
    return s;
}

void RegisterSettings::setHost(const QString &text)
{
    const QString value = text.trimmed();
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint number = colon > 0 ? value.mid(colon + 1).toUInt(&ok) : 0;
    if (value.isEmpty())
        hostError = QStringLiteral("Не задан адрес моста ЭККА: EKKAHost=хост:порт в detalix.ini");
    else if (!ok || number == 0 || number > 65535)
        hostError = QStringLiteral("EKKAHost=%1: ожидается хост:порт").arg(value);
    else {
        host = value.left(colon);
        port = quint16(number);
        hostError.clear();
    }
}
