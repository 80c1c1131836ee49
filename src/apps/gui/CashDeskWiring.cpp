#include "apps/gui/CashDeskWiring.h"

#include "cashdesk/FiscalCheques.h"
#include "cashdesk/RegisterSettings.h"
#include "cashdesk/net/TcpRegisterLink.h"
#include "cashdesk/ui/TformECR.h"
#include "shell/Session.h"
#include "shell/ui/TformMain.h"

#include <QAction>
#include <QStatusBar>

namespace {

// The drivers live as long as the window that calls them: they are its child.
class RegisterHolder : public QObject
{
public:
    RegisterHolder(const RegisterSettings &settings, QObject *parent)
        : QObject(parent)
        , backend(settings)
    {
    }
    RegisterBackend backend;
};

} // namespace

TformECR *installCashDesk(TformMain &main)
{
    Session &session = main.session();
    const RegisterSettings settings = RegisterSettings::fromConfig(session.config, session.values.ekka);
    auto holder = std::make_unique<RegisterHolder>(settings, nullptr);
    RegisterLink *link = holder->backend.link.get();
    auto *window = new TformECR(*session.store, settings.kind, session.values.ndsPercent, &holder->backend.ecr,
                                &holder->backend.fp, main.dialogs(), [link] { return link->isSimulator(); }, &main);
    holder.release()->setParent(window);
    QObject::connect(&main, &TformMain::loggedIn, window,
                     [window](const ActingUser &user) { window->setActingUser(user.name); });
    // The main window's status bar names what an action made: here the cheque the register closed.
    QObject::connect(window, &TformECR::chequeClosed, &main, [&main](const QString &cheque) {
        main.statusBar()->showMessage(FiscalCheques::closedStatus(cheque));
    });
    // A window closed with its close box connects again when it is opened; a hidden one keeps its cheque.
    main.attach(QStringLiteral("actionCash"), [window] {
        if (!window->isVisible()) {
            window->show();
            window->actionCashInit->trigger();
        }
        window->raise();
        window->activateWindow();
    });
    return window;
}
