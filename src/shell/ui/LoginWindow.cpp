/*
 * A modal login dialog: the user picks a name from the list the store gives, types a password and
 * confirms, and `Login::check` decides. A failed check clears the password and is counted, and
 * after `maxFailures` failures the dialog ends with `TooManyFailures` rather than a plain
 * rejection. An event filter on the name list tells a name selected by typing from a real choice,
 * so that only a real choice moves the focus to the password.
 */
#include "shell/ui/LoginWindow.h"

#include "shell/ui/Dialogs.h"
#include "store/StoreError.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

namespace {

// Typed password characters are shown as "*".
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

LoginWindow::LoginWindow(Store &store, Dialogs &dialogs, const QString &appUser, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_store(store)
    , m_dialogs(dialogs)
    , m_users(new QComboBox(this))
    , m_password(new QLineEdit(this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("formPass"));
    setWindowTitle(QStringLiteral("Идентификация"));
    m_users->setObjectName(QStringLiteral("comboUser"));
    m_password->setObjectName(QStringLiteral("editPassword"));
    m_ok->setObjectName(QStringLiteral("buttonOK"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("buttonCancel"));

    m_users->setEditable(false);
    m_users->addItems(Login::userNames(store));
    // The application user is preselected by exact, case-sensitive match; with no match `findText`
    // gives -1 and the list starts with nothing selected.
    m_users->setCurrentIndex(m_users->findText(appUser, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    auto *style = new StarPasswordStyle;
    // The style is parented to the edit so it is deleted with it, since `QWidget::setStyle` does
    // not take ownership.
    style->setParent(m_password);
    m_password->setStyle(style);
    m_password->setEchoMode(QLineEdit::Password);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    cancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Выберите пользователя"), this), 0, 0);
    grid->addWidget(m_users, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Введите пароль"), this), 2, 0);
    grid->addWidget(m_password, 3, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(300);

    // A name chosen from the list moves on to the password; a name being typed into the closed list
    // selects as it goes and must not send its next letters into the password.
    m_users->installEventFilter(this);
    // `activated` fires for a real choice and also when typing selects a name, so `m_typingName`,
    // set by the key filter, keeps the focus in the list for the latter; the flag is cleared after
    // each activation.
    connect(m_users, &QComboBox::activated, this, [this] {
        if (!m_typingName)
            m_password->setFocus();
        m_typingName = false;
    });
    connect(m_ok, &QPushButton::clicked, this, &LoginWindow::tryLogin);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_password->setFocus();
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void LoginWindow::tryLogin()
{
    try {
        // A store failure is shown as an error and then counted as a failed attempt, just like a
        // wrong password.
        m_user = Login::check(m_store, m_users->currentText(), m_password->text());
    } catch (const StoreError &e) {
        m_dialogs.error(this, e.message());
        m_user.reset();
    }
    if (m_user) {
        accept();
        return;
    }
    ++m_failures;
    m_password->clear();
    m_password->setFocus();
    // `done` with a custom result code lets the caller tell too many failures apart from Cancel.
    if (m_failures >= maxFailures)
        done(TooManyFailures);
}

bool LoginWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_users && event->type() == QEvent::KeyPress) {
        // Letters and arrows step through the names; only the keys that open the list lead to a choice.
        const auto *key = static_cast<QKeyEvent *>(event);
        // F4 and Alt+Down or Alt+Up open the combo's popup; any other key press marks the next
        // activation as typing.
        const bool opensList = key->key() == Qt::Key_F4
            || ((key->modifiers() & Qt::AltModifier) && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up));
        m_typingName = !opensList;
    }
    return QDialog::eventFilter(watched, event);
}
