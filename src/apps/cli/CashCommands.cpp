#include "apps/cli/CliCommand.h"
#include "apps/cli/CliSupport.h"
#include "cashdesk/CashDesk.h"
#include "cashdesk/RegisterSettings.h"
#include "cashdesk/RegisterSimulator.h"
#include "cashdesk/net/RegisterSimServer.h"
#include "cashdesk/net/TcpRegisterLink.h"
#include "shell/Config.h"
#include "store/StoreError.h"
#include "store/Vat.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// What the window would show, line by line: the status line as it changes, the message boxes on stderr.
class CliCashView : public CashDeskView
{
public:
    // The confirmation function is fixed at construction from --yes, so every question the desk
    // asks during the run gets the same answer.
    explicit CliCashView(CliContext &ctx)
        : m_ctx(ctx)
        , m_confirm(cliConfirm(ctx))
    {
    }
    void status(const QString &text) override
    {
        // Flushed at once, so each status change shows before any later stderr message.
        m_ctx.out << "Операция: " << text << '\n';
        m_ctx.out.flush();
    }
    void error(const QString &text) override { message(QStringLiteral("Ошибка"), text); }
    void warning(const QString &text) override { message(QStringLiteral("Внимание"), text); }
    bool confirm(const QString &question) override { return m_confirm(question); }
    // Only a cheque that carries a receipt number is printed.
    void chequeClosed(const FiscalCheque &record) override
    {
        if (!record.receipt.isEmpty())
            m_ctx.out << "Чек ККМ № " << record.receipt << '\n';
    }

private:
    void message(const QString &kind, const QString &text)
    {
        // Flushing stdout first puts the message after the status lines already printed.
        // simplified() then collapses line breaks and runs of blanks into single spaces.
        m_ctx.out.flush();
        m_ctx.err << kind << ": " << cliOneLine(text).simplified() << '\n';
        m_ctx.err.flush();
    }
    CliContext &m_ctx;
    CliConfirm m_confirm;
};

// The register the configuration names, and the desk over it.
struct CliCashDesk
{
    // Members are initialised in declaration order: settings, backend, view, desk, then m_ctx. The
    // backend is built from settings and the desk takes pointers into the backend, so moving a
    // member above what it uses would hand it an unconstructed object.
    CliCashDesk(CliContext &ctx, const ActingUser &user)
        : settings(RegisterSettings::fromConfig(ctx.config(), ctx.config().ekka()))
        , backend(settings)
        , view(ctx)
        , desk(ctx.store(), settings.kind, Vat::fromSettings(ctx.store()).percent(), &backend.ecr, &backend.fp, view)
        , m_ctx(ctx)
    {
        desk.setUser(user.name);
    }

    bool init()
    {
        // A failed initialisation returns false before anything is printed, and the commands turn
        // that into exit code 1.
        if (!desk.actionCashInit())
            return false;
        m_ctx.out << "Касса: " << desk.caption();
        // A RegisterError from isSimulator is swallowed, so a register that answered
        // initialisation is still reported as ready.
        try {
            if (backend.link->isSimulator())
                m_ctx.out << " (Симулятор)";
        } catch (const RegisterError &) {
            // It answered the initialisation; what fails next will say so.
        }
        // Ends the "Касса" line whether or not the simulator marker was added.
        m_ctx.out << '\n';
        return true;
    }

    RegisterSettings settings;
    RegisterBackend backend;
    CliCashView view;
    CashDesk desk;

private:
    CliContext &m_ctx;
};

const CliCommand cashCommand(
    "cash", "cash --user NAME CHEQUE --paid AMOUNT [--then pay|cancel|none] [--yes]",
    "провести чек, оплаченный наличными, через кассу (EKKA, EKKAHost в detalix.ini): сумма к оплате, печать "
    "чека, сдача, затем оплата (pay, по умолчанию), отмена чека (cancel) или ничего (none); уже пробитый чек "
    "не пробивается; чек, отправленный без записи о закрытии, - только с --yes после проверки кассы",
    [](CliContext &ctx) {
        const ActingUser user = cliUser(ctx); // every level may work the cash desk
        const QString cheque = ctx.args.positional(0);
        // --then is checked before CliCashDesk is built, so a bad value fails without touching the
        // register.
        if (cheque.isEmpty())
            throw UserError(QStringLiteral("Укажите номер чека"));
        const QString paid = cliRequired(ctx, "paid");
        const QString then = ctx.args.option(QStringLiteral("then"), QStringLiteral("pay"));
        if (then != QLatin1String("pay") && then != QLatin1String("cancel") && then != QLatin1String("none"))
            throw UserError(QStringLiteral("--then: ожидается pay, cancel или none"));

        CliCashDesk cash(ctx, user);
        CashDesk &desk = cash.desk;
        if (!cash.init())
            return 1;
        // The amount due is printed even when the cheque was not found. The short-circuit below
        // then returns 1 without printing.
        const bool found = desk.actionCashToPay(cheque);
        ctx.out << "Клиенту к оплате: " << CashDesk::amountText(desk.toPay()) << '\n';
        if (!found || !desk.actionCashPrnCheque(paid))
            return 1;
        ctx.out << "Получено наличными: " << CashDesk::amountText(desk.paid()) << '\n';
        ctx.out << "Сдача: " << CashDesk::amountText(desk.change()) << '\n';
        // "pay" posts the cheque and "cancel" returns it. "none" leaves it printed but neither
        // posted nor cancelled, still with exit code 0.
        if (then == QLatin1String("pay"))
            return desk.actionCashPost() ? 0 : 1;
        if (then == QLatin1String("cancel"))
            return desk.actionCashRetInCheq() ? 0 : 1;
        return 0;
    });

const CliCommand cashInitCommand(
    "cash-init", "cash-init --user NAME", "подключить кассу (инициализация, как при открытии окна \"Касса\")",
    [](CliContext &ctx) {
        CliCashDesk cash(ctx, cliUser(ctx));
        return cash.init() ? 0 : 1;
    });

const CliCommand registerSimCommand(
    "register-sim", "register-sim --port N [--journal FILE] [--fail \"article 2=-8\"]...",
    "симулятор кассы для обоих типов ЭККА на 127.0.0.1:N (0 - любой свободный порт); каждый вызов пишется в "
    "журнал; --fail задает ответ N-го вызова операции (* - каждого)",
    [](CliContext &ctx) {
        // Port 0 lets the system pick a free port. server.port() then prints the one actually
        // bound.
        const qint64 port = cliInt(ctx, "port");
        if (port < 0 || port > 65535)
            throw UserError(QStringLiteral("--port: ожидается число от 0 до 65535"));
        RegisterSimulator simulator;
        // Each --fail adds one failure rule, in the order given.
        for (const QString &spec : ctx.args.options(QStringLiteral("fail")))
            simulator.addFailure(RegisterSimulator::parseFailure(spec));
        // The journal is optional: with no --journal the name is empty and lines go to stdout
        // only. Append mode keeps lines from earlier runs.
        QFile journal(ctx.args.option(QStringLiteral("journal")));
        if (!journal.fileName().isEmpty() && !journal.open(QIODevice::Append | QIODevice::Text))
            throw UserError(QStringLiteral("Не открыть журнал %1: %2").arg(journal.fileName(), journal.errorString()));
        // The sink captures ctx and journal by reference. Both live in this lambda, which does not
        // return until the event loop ends.
        simulator.setJournalSink([&ctx, &journal](const QString &line) {
            ctx.out << line << '\n';
            ctx.out.flush();
            if (journal.isOpen()) {
                journal.write(line.toUtf8() + '\n');
                journal.flush();
            }
        });
        RegisterSimServer server(simulator);
        server.listen(quint16(port));
        ctx.out << RegisterSimulator::name() << ": 127.0.0.1:" << server.port() << '\n';
        ctx.out.flush();
        // Blocks until the application quits. The event loop's result becomes the command's exit
        // code.
        return QCoreApplication::exec();
    });

} // namespace
