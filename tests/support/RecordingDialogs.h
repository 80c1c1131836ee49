#pragma once

#include "shell/ui/Dialogs.h"

#include <QStringList>

// Answers every question with `answer` and records what the window said.
class RecordingDialogs : public Dialogs
{
public:
    bool answer = true;
    QStringList questions, informations, warnings, errors;
    bool question(QWidget *, const QString &text) override { questions << text; return answer; }
    void information(QWidget *, const QString &text) override { informations << text; }
    void warning(QWidget *, const QString &text) override { warnings << text; }
    void error(QWidget *, const QString &text) override { errors << text; }
};
