/*
 * Handles a first start with no shop. A message box offers an empty shop, a demo shop or quitting.
 * The empty shop needs an Admin password confirmed twice through askAdminPassword. The demo shop's
 * users and passwords are shown once after it is made. Both are created with a fresh Config, and a
 * StoreError is shown and turns into false.
 */
#include "apps/gui/NewShopOffer.h"

#include "demo/NewShop.h"
#include "shell/Config.h"
#include "shell/ProgramDir.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString askAdminPassword(QWidget *parent)
{
    // Repeats until two equal, non-empty entries are given. Cancelling either prompt returns an
    // empty string, which the caller treats as giving up.
    for (;;) {
        bool ok = false;
        const QString first = QInputDialog::getText(parent, QStringLiteral("Новый магазин"),
                                                    QStringLiteral("Пароль пользователя Admin:"),
                                                    QLineEdit::Password, {}, &ok);
        if (!ok)
            return {};
        const QString second = QInputDialog::getText(parent, QStringLiteral("Новый магазин"),
                                                     QStringLiteral("Пароль Admin еще раз:"), QLineEdit::Password,
                                                     {}, &ok);
        if (!ok)
            return {};
        // Example: "abc" then "abd" warns that the passwords differ and asks again. An empty first
        // entry warns that it cannot be empty.
        if (!first.isEmpty() && first == second)
            return first;
        QMessageBox::warning(parent, QStringLiteral("Новый магазин"),
                             first.isEmpty() ? QStringLiteral("Пароль не может быть пустым.")
                                             : QStringLiteral("Пароли не совпадают."));
    }
}

} // namespace

bool offerNewShop(QWidget *parent, const ProgramDir &home)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Новый магазин"),
                    QStringLiteral("В каталоге программы %1 нет магазина.\nСоздать пустой магазин или "
                                   "демонстрационный магазин с товарами, клиентами и документами?")
                        .arg(home.path()),
                    QMessageBox::NoButton, parent);
    // Both shop buttons share AcceptRole, so the choice is read from clickedButton() rather than
    // from exec()'s result.
    QPushButton *empty = box.addButton(QStringLiteral("Пустой магазин"), QMessageBox::AcceptRole);
    QPushButton *demo = box.addButton(QStringLiteral("Демонстрационный"), QMessageBox::AcceptRole);
    QPushButton *quit = box.addButton(QStringLiteral("Выход"), QMessageBox::RejectRole);
    box.setDefaultButton(demo);
    // Escape counts as Выход, which matches neither shop button and so returns false.
    box.setEscapeButton(quit);
    box.exec();
    Config config;
    try {
        if (box.clickedButton() == empty) {
            const QString password = askAdminPassword(parent);
            if (password.isEmpty())
                return false;
            NewShop::createEmpty(home, config, password);
            return true;
        }
        if (box.clickedButton() == demo) {
            QString lines;
            // One line per demo user: name, level in parentheses, then the password.
            for (const DemoUser &u : NewShop::createDemo(home, config))
                lines += QStringLiteral("%1 (%2): %3\n").arg(u.name, u.level, u.password);
            QMessageBox::information(parent, QStringLiteral("Демонстрационный магазин"),
                                     QStringLiteral("Демонстрационный магазин создан в %1.\nЗапомните пароли "
                                                    "пользователей:\n\n%2")
                                         .arg(home.path(), lines));
            return true;
        }
    } catch (const StoreError &e) {
        QMessageBox::critical(parent, QStringLiteral("Новый магазин"), e.message());
    }
    return false;
}
