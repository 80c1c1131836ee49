// TformMain: the session's start after login and its end at close, and the view options.
#include "shell/ui/TformMain.h"

#include "shell/Config.h"
#include "shell/Session.h"
#include "shell/UserLevel.h"
#include "shell/ViewOptions.h"
#include "shell/ui/Dialogs.h"
#include "store/OperationLog.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSplitter>
#include <QLabel>

namespace {
QString splitterKey(const QSplitter *splitter) { return QStringLiteral("Splitters.") + splitter->objectName(); }
} // namespace

void TformMain::startSession(const Login::User &user, const std::function<void(const QString &)> &progress)
{
    auto stage = [&progress](const char *text) {
        if (progress)
            progress(QString::fromUtf8(text));
    };
    m_session.values.loginName = user.name;
    m_session.values.level = user.level;
    m_started = true;
    m_panels[1]->setText(user.name);
    applyUserLevel();

    // Each option is restored by setting the opposite check and executing the action once, so the
    // action's own effect (column, filter, stored key) is applied. Levels without the purchase price
    // execute it from "checked", which stores ShowPrice = false for the next user of this workstation.
    stage("Загрука персональних настроек ...");
    const Config &config = m_session.config;
    for (const QString &name : ViewOptions::actions()) {
        bool stored = config.flag(ViewOptions::configKey(name));
        if (name == ViewOptions::priceAction && !m_session.may(name))
            stored = false;
        restoreViewOption(action(name), stored);
    }

    for (QSplitter *splitter : std::as_const(m_splitters)) {
        const QByteArray state = QByteArray::fromBase64(config.value(splitterKey(splitter)).toByteArray());
        if (!state.isEmpty())
            splitter->restoreState(state);
    }

    m_session.searchHistory = config.searchHistory();
    emit searchHistoryLoaded(m_session.searchHistory);
    stage("Вход в программу ...");
    emit loggedIn(m_session.user());

    try {
        OperationLog::append(*m_session.store, user.name, OperationLog::programStarted());
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
    warnIfOnNetwork();
}

void TformMain::restoreViewOption(QAction *a, bool stored)
{
    a->setChecked(!stored);
    a->setChecked(!a->isChecked()); // what executing the action does to its check mark
    viewOptionExecute(a);
}

// Runs after the action's check mark has been toggled.
void TformMain::viewOptionExecute(QAction *a)
{
    const QString name = a->objectName();
    const bool on = a->isChecked();
    Config &config = m_session.config;
    if (name == ViewOptions::filterAction) {
        config.setFlag(ViewOptions::configKey(name), on);
        m_panels[2]->setText(on ? QStringLiteral("Наличие") : QStringLiteral("Все"));
        emit inStockFilterChanged(on);
        return;
    }
    const int n = ViewOptions::warehouseNumber(name);
    if (n >= 0) {
        std::optional<QString> city;
        try {
            city = ViewOptions::warehouseCity(*m_session.store, n);
        } catch (const StoreError &e) {
            m_dialogs.error(this, e.message());
        }
        // A column without a configured warehouse cannot be shown.
        if (!city) {
            a->setChecked(false);
            return;
        }
        a->setText(ViewOptions::warehouseCaption(*city));
    }
    config.setFlag(ViewOptions::configKey(name), on);
    emit priceColumnVisibilityChanged(ViewOptions::column(name), on);
}

void TformMain::warnIfOnNetwork()
{
    if (!m_session.may(UserLevel::Right::networkWarning) || !m_session.store
        || m_session.store->engine() != Engine::Sqlite)
        return;
    const QString dbDir = m_session.config.dbPath(m_session.home);
    if (!m_networkCheck || !m_networkCheck(dbDir))
        return;
    m_dialogs.information(this,
                          QStringLiteral("Ув. ") + m_session.loginName()
                              + QStringLiteral("! Внимание, Вы работаете в сети!")
                              + QStringLiteral("\rБаза SQLite в сетевой папке не защищена от одновременной "
                                               "записи с нескольких рабочих мест: для работы в сети "
                                               "используйте PostgreSQL."));
}

void TformMain::finishSession()
{
    if (!m_started || m_finished)
        return;
    m_finished = true;
    HideWait();
    Session &s = m_session;
    if (s.store && s.store->isOpen()) {
        try {
            OperationLog::append(*s.store, s.loginName(), OperationLog::programExited());
        } catch (const StoreError &e) {
            m_dialogs.error(this, e.message());
        }
    }
    Config &config = s.config;
    config.setSearchHistory(s.searchHistory);
    for (const QSplitter *splitter : std::as_const(m_splitters))
        config.setValue(splitterKey(splitter), QString::fromLatin1(splitter->saveState().toBase64()));
    config.setValue(ConfigKey::AppUser, s.loginName());
    // DBPath is written back as it was read; a configuration without it keeps meaning the program
    // directory wherever that is moved.
    config.setValue(ConfigKey::NETFilePath, config.netFilePath());
    config.setValue(ConfigKey::EKKA, s.values.ekka);
    try {
        config.save(s.home.iniFile());
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
    }
    if (s.store)
        s.store->close();
}

void TformMain::closeEvent(QCloseEvent *event)
{
    finishSession();
    event->accept();
}
