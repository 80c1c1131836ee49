/*
 * Installs lost-demand recording and its window. A RecorderHolder, owned by the main window,
 * carries a recorder built from the store's config, and the search panel records through it. The
 * report window is registered under actionReportsLostDemand and set to today's date by its
 * callback. The look-alike letters option is written to the configuration when toggled and
 * reapplied to the panel at each login.
 */
#include "apps/gui/LostDemandWiring.h"

#include "catalogue/LostDemandRecorder.h"
#include "catalogue/ui/SearchPanel.h"
#include "purchasing/ui/LostDemandWindow.h"
#include "shell/Session.h"
#include "shell/ui/TformMain.h"

#include <QAction>
#include <QPointer>

namespace {

// The recorder lives as long as the main window; its worker writes what is queued before it goes.
class RecorderHolder : public QObject
{
public:
    RecorderHolder(StoreConfig config, QObject *parent)
        : QObject(parent)
        , recorder(std::move(config))
    {
    }
    LostDemandRecorder recorder;
};

} // namespace

LostDemandWindow *installLostDemand(TformMain &main, SearchPanel &search)
{
    Session &session = main.session();
    // The holder is a child of main, so main deletes the recorder; the panel only keeps a pointer
    // to it.
    search.setRecorder(&(new RecorderHolder(session.store->config(), &main))->recorder);
    auto *window = new LostDemandWindow(*session.store, main.dialogs(), &main);
    main.setWindow(QStringLiteral("actionReportsLostDemand"), window, TformMain::OpenMode::Modal, false,
                   [window] { window->setToday(QDate::currentDate()); });

    QPointer<SearchPanel> panel(&search);
    QAction *lookAlike = main.action(QStringLiteral("actionLookAlikeLetters"));
    main.attach(QStringLiteral("actionLookAlikeLetters"), [&session, panel, lookAlike] {
        // Saved first, so the next login reads the same value back from the configuration.
        session.config.setFlag(ConfigKey::LookAlikeLetters, lookAlike->isChecked());
        if (panel)
            panel->setLookAlikeLetters(lookAlike->isChecked());
    });
    QObject::connect(&main, &TformMain::loggedIn, window,
                     [&session, panel, window, lookAlike](const ActingUser &user) {
                         window->setUser(user);
                         lookAlike->setChecked(session.config.lookAlikeLetters());
                         if (panel) {
                             panel->setLookAlikeLetters(lookAlike->isChecked());
                         }
                     });
    return window;
}
