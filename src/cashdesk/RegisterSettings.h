#pragma once

#include <QString>

class Config;

// Where the cash desk finds its register: the kind (`EKKA`), the bridge (`EKKAHost=host:port`) and how
// long it waits for an answer (`EKKATimeout`, seconds), all in section PRICE of detalix.ini.
struct RegisterSettings
{
    static constexpr int connectTimeoutSeconds = 3;
    static constexpr int defaultAnswerTimeoutSeconds = 10;

    int kind = 0;
    QString host;
    quint16 port = 0;
    int answerTimeoutSeconds = defaultAnswerTimeoutSeconds;
    QString hostError; // why EKKAHost cannot be used; empty when host and port are set

    static RegisterSettings fromConfig(const Config &config, int kind);
    // "127.0.0.1:4455"; fills host and port or hostError.
    void setHost(const QString &text);
};
