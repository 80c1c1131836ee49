#pragma once

#include "shell/ActingUser.h"
#include "shell/Login.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <functional>

class Dialogs;
class QGroupBox;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class WaitWindow;
struct Session;

// The main window: menu tree, tool bars, the work area the catalogue and basket fill, the status bar,
// the wait window service, the openers of the other windows, and the session's start and end (login
// values, view options, search history, operation log, configuration written back).
//
// Every action exists from construction, named by its objectName. An action whose handler belongs to a
// subsystem stays disabled until that subsystem attaches it; the user level hides and disables what the
// gates refuse, whatever is attached.
class TformMain : public QMainWindow
{
    Q_OBJECT
public:
    enum class OpenMode { Modal, Modeless };

    TformMain(Session &session, Dialogs &dialogs, QWidget *parent = nullptr);
    ~TformMain() override;

    Session &session() const { return m_session; }
    Dialogs &dialogs() const { return m_dialogs; }

    // The action with this objectName, or nullptr.
    QAction *action(const QString &name) const;
    QList<QAction *> allActions() const { return m_actions; }
    QToolBar *toolBar(const QString &name) const;

    // Gives an action its handler; it becomes enabled where the user level allows it.
    void attach(const QString &actionName, std::function<void()> handler);
    // Makes the action open `window`: nothing happens while it is visible, except that with
    // `focusIfVisible` it is brought forward. `beforeShow` runs before each opening (e.g. to pick a page).
    void setWindow(const QString &actionName, QWidget *window, OpenMode mode, bool focusIfVisible = false,
                   std::function<void()> beforeShow = {});
    bool isAttached(const QString &actionName) const { return m_attached.contains(actionName); }
    // For an action whose handler its subsystem connected itself (through a wiring function of its own):
    // it counts as attached and becomes enabled where the gates allow.
    void adopt(const QString &actionName);
    // Makes the action stand for `source`, an action of a panel with its own enabling rule: it triggers
    // `source` and is enabled only while `source` is (and the gates allow it).
    void follow(const QString &actionName, QAction *source);

    // The work area's containers, each with an empty vertical layout for its owner to fill.
    QGroupBox *searchArea() const { return m_search; }
    QGroupBox *ownStockArea() const { return m_ownStock; }
    QGroupBox *supplierPriceArea() const { return m_supplierPrice; }
    QGroupBox *crossArea() const { return m_cross; }   // " Замены ", hidden until actionCross
    QGroupBox *basketArea() const { return m_basket; } // " Корзина заказа "
    QMenu *priceContextMenu() const { return m_priceMenu; }
    QMenu *basketContextMenu() const { return m_basketMenu; }
    QLabel *statusPanel(int index) const;

    // The wait window shared by long operations.
    void ShowWait(const QString &text);
    void SetWaitText(const QString &text);
    void HideWait();
    WaitWindow *waitWindow() const;

    // After login: level and name, status panel, view options, search history, the log row, the
    // network warning. Gates are applied at once.
    // `progress` receives the stage texts for the splash.
    void startSession(const Login::User &user, const std::function<void(const QString &)> &progress = {});
    bool sessionStarted() const { return m_started; }
    // Applies the gates of the user level to every action, tool bar and panel.
    void applyUserLevel();

    // For tests: whether a directory lies on a network file system.
    void setNetworkCheck(std::function<bool(const QString &)> check) { m_networkCheck = std::move(check); }

signals:
    // A view option changed a column of the price grid ("PRICE", "GROUPCODE", "WH0" ... "WH8").
    void priceColumnVisibilityChanged(const QString &column, bool visible);
    void inStockFilterChanged(bool on);
    // The session has begun: every window that acts for the user learns him here, and only here.
    void loggedIn(const ActingUser &user);
    // The search history was loaded from the configuration.
    void searchHistoryLoaded(const QStringList &history);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildWorkArea();
    void buildStatusBar();
    void buildContextMenus();
    void attachOwnActions();
    void updateEnabled(QAction *a);
    bool enabledBy(QAction *a) const; // attached and, for a followed action, its source enabled
    void viewOptionExecute(QAction *a);
    void restoreViewOption(QAction *a, bool stored);
    void editExecute(const QString &name);
    void warnIfOnNetwork();
    void finishSession();

    Session &m_session;
    Dialogs &m_dialogs;
    QList<QAction *> m_actions;
    QHash<QString, QAction *> m_byName;
    QSet<QString> m_attached;
    QHash<QString, QPointer<QAction>> m_followed;
    QList<QMenu *> m_menus;
    QList<QToolBar *> m_toolBars;
    QList<QSplitter *> m_splitters; // their positions are kept in the configuration
    QGroupBox *m_search = nullptr;
    QGroupBox *m_ownStock = nullptr;
    QGroupBox *m_supplierPrice = nullptr;
    QGroupBox *m_cross = nullptr;
    QGroupBox *m_basket = nullptr;
    QMenu *m_priceMenu = nullptr;
    QMenu *m_basketMenu = nullptr;
    QList<QLabel *> m_panels;
    QPointer<WaitWindow> m_wait;
    bool m_started = false;
    bool m_finished = false;
    std::function<bool(const QString &)> m_networkCheck;
};
