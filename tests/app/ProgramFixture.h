#pragma once

#include "shell/ShellTestSupport.h"

#include "apps/gui/Subsystems.h"
#include "catalogue/ui/SearchPanel.h"
#include "demo/DemoShop.h"
#include "shell/ui/TformMain.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

// The whole program on the demo shop: start-up, installation of every subsystem and login as the
// program runs them, with the main window shown on the offscreen platform.
class ProgramTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        DemoShop::fill(store(), DemoShop::users(QStringLiteral("x")));
    }
    void TearDown() override
    {
        main.reset();
        subsystems.reset();
        session.reset();
        EngineTest::TearDown();
    }
    // `ini` changes the configuration before the main window reads it.
    void start(const QString &user, const QString &level, const std::function<void(Config &)> &ini = {})
    {
        subsystems = std::make_unique<Subsystems>(dialogs, QString());
        session = Startup::run(
            db().home(), VersionInfo::fromBuild(), [this](const QString &t) { stages << t; },
            [this](Session &s) { subsystems->openReports(s); });
        if (ini)
            ini(session->config);
        main = std::make_unique<TformMain>(*session, dialogs);
        main->setNetworkCheck([](const QString &) { return false; });
        subsystems->install(*main);
        main->startSession({user, user, level});
        main->applyUserLevel();
        main->resize(1200, 800);
        main->show();
    }
    // Types into the search box and presses Enter. The key helpers know only ASCII: other text (the
    // Cyrillic salesmen type) arrives as a paste would.
    void typeSearch(const QString &text)
    {
        QComboBox *box = subsystems->searchPanel()->searchBox();
        box->lineEdit()->clear();
        box->setFocus();
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(box->lineEdit(), text);
        else
            box->lineEdit()->setText(text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    QAction *action(const char *name) { return main->action(QString::fromLatin1(name)); }

    RecordingDialogs dialogs;
    QStringList stages;
    std::unique_ptr<Subsystems> subsystems;
    std::unique_ptr<Session> session;
    std::unique_ptr<TformMain> main;
};
