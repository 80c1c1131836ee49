/*
 * Runs the command-line cash command end to end against the register simulator, which runs as a
 * child process on a loopback port, and checks both the printed text and the simulator's journal
 * file. SimulatorProcess starts the simulator, reads its port from the first line it prints and
 * reads the journal back. The CashCommands fixture seeds cheque 0007, writes the register kind and
 * host into the ini and runs the command as Admin. Each test starts its simulator before
 * configure(), because the simulator's port goes into the ini.
 */
#include "CashDeskSupport.h"

#include "shell/Config.h"
#include "support/TestStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The simulator as the cashier runs it, a child process on a free loopback port.
class SimulatorProcess
{
public:
    // Port 0 lets the simulator pick a free port. The loop reads stdout, waiting up to 10 s each
    // time, until a full line has arrived. The constructor therefore blocks until the simulator
    // announces its port or stops printing.
    explicit SimulatorProcess(const QStringList &extra)
    {
        // m_dir is a member, so it is constructed before this body runs and its directory already
        // exists for the journal path.
        m_journal = QDir(m_dir.path()).filePath(QStringLiteral("journal.txt"));
        m_process.start(QStringLiteral(DETALIX_CLI_PATH),
                        QStringList{QStringLiteral("register-sim"), QStringLiteral("--port"), QStringLiteral("0"),
                                    QStringLiteral("--journal"), m_journal}
                            + extra);
        // "Симулятор ЭККА: 127.0.0.1:PORT"
        while (m_process.waitForReadyRead(10000)) {
            m_banner += QString::fromUtf8(m_process.readAllStandardOutput());
            if (m_banner.contains(QLatin1Char('\n')))
                break;
        }
        m_port = m_banner.section(QLatin1Char(':'), -1).trimmed().toUShort();
    }
    ~SimulatorProcess()
    {
        // The process is killed in the destructor body, before the members are destroyed, so
        // QTemporaryDir removes the journal's directory only after the simulator has stopped.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    quint16 port() const { return m_port; }
    QStringList journal() const
    {
        // A file that cannot be opened reads as nothing and gives an empty list. Blank lines are
        // dropped, so the list size counts journal entries only.
        QFile f(m_journal);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QString m_journal;
    QProcess m_process;
    QString m_banner;
    quint16 m_port = 0;
};

class CashCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // At a VAT rate of 20, each unit priced 97.75 costs 117.30, so the two units make 234.60
        // for cheque 0007.
        db.store().execute(QStringLiteral("UPDATE settings SET NDS = 20"));
        for (int i = 0; i < 2; ++i)
            insertCashUnit(db.store(), "Фильтр", "97.75", "0007", QDate::currentDate());
    }

    // In these tests kind 1 produces the Ecr* journal calls, kind 2 the MINI-FP Fp* calls, and
    // kind 3 is refused as unknown. The ini is loaded and saved on every call, so a later call
    // replaces the kind and host of an earlier one.
    void configure(int kind, const QString &host)
    {
        Config ini = Config::load(db.home().iniFile());
        ini.setValue(QStringLiteral("EKKA"), kind);
        ini.setValue(QStringLiteral("EKKAHost"), host);
        ini.setValue(QStringLiteral("EKKATimeout"), 2);
        ini.save(db.home().iniFile());
    }

    // Both outputs are cleared first, so each check sees only this run. The password reaches the
    // command through the environment, and the return value is the command's exit code.
    int cash(const QStringList &args)
    {
        out.clear();
        err.clear();
        return runCli(QStringList{QStringLiteral("cash"), QStringLiteral("--home"), db.home().path(), QStringLiteral("--user"),
                                  QStringLiteral("Admin")}
                          + args,
                      &out, &err, {QStringLiteral("DETALIX_PASSWORD=") + TestStore::adminPassword()});
    }

    TestStore db{Engine::Sqlite};
    QString out, err;
};

TEST_F(CashCommands, AWholeChequeOnEachKindAgainstTheSimulator)
{
    SimulatorProcess sim({});
    ASSERT_NE(sim.port(), 0);
    const QString host = QStringLiteral("127.0.0.1:%1").arg(sim.port());

    configure(2, host);
    // "250,00" with a comma reaches the register as 250.00 in FpPayment, and the printed change is
    // 250.00 − 234.60 = 15.40.
    ASSERT_EQ(cash({QStringLiteral("7"), QStringLiteral("--paid"), QStringLiteral("250,00")}), 0) << err.toStdString();
    for (const char *line : {"Операция: Подключение: Ok", "Касса: Фискальный принтер MINI-ФП.01 (Симулятор)",
                             "Клиенту к оплате: 234,60", "Операция: Чек, артикул №1 :2x117,3=234,6,Фильтр",
                             "Сдача: 15,40", "Операция: Оплата чека: произведена"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(line))) << line << "\n" << out.toStdString();
    QStringList journal = sim.journal();
    ASSERT_FALSE(journal.isEmpty());
    // EndChk as the last entry shows that the MINI-FP closed the cheque.
    EXPECT_EQ(journal.last(), QStringLiteral("FpCommand\tEndChk\t0\t0"));
    EXPECT_TRUE(journal.contains(QStringLiteral("FpPayment\t0\t250.00")));

    EXPECT_TRUE(out.contains(QStringLiteral("Чек ККМ № 1\n")));

    // The same simulator is now driven as kind 1. Cheque 0009 is new, so its two units can go
    // through the Datecs path and be cancelled by --then cancel.
    configure(1, host);
    for (int i = 0; i < 2; ++i)
        insertCashUnit(db.store(), "Фильтр", "97.75", "0009", QDate::currentDate());
    ASSERT_EQ(cash({QStringLiteral("0009"), QStringLiteral("--paid"), QStringLiteral("234.60"),
                    QStringLiteral("--then"), QStringLiteral("cancel")}),
              0)
        << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Операция: Отмена чека: произведена")));
    journal = sim.journal();
    // The last five entries are: the line of two units, the subtotal, the same line with a
    // negative count that reverses it, a second subtotal, and the cancel.
    EXPECT_EQ(journal.mid(journal.size() - 5),
              (QStringList{QStringLiteral("EcrArticle\t1\t100;Фильтр;117.30;2.000;1;1;1;0;0;"), QStringLiteral("EcrTotal\t1\t0.00\t4"),
                           QStringLiteral("EcrArticle\t1\t100;Фильтр;117.30;-2.000;1;1;1;0;0;"),
                           QStringLiteral("EcrTotal\t1\t0.00\t4"), QStringLiteral("EcrCancelCheque\t1")}));

    // The cheque the MINI-FP closed is refused on either kind before the register hears of it.
    const qsizetype calls = sim.journal().size();
    // Cheque 7 was closed on the MINI-FP, and the store refuses it on kind 1 too: the command
    // exits with 1.
    EXPECT_EQ(cash({QStringLiteral("7"), QStringLiteral("--paid"), QStringLiteral("250,00")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Чек № 0007 уже пробит на кассовом аппарате (чек ККМ № 1, ")))
        << err.toStdString();
    journal = sim.journal();
    // Only the connection check EcrCheckLink reaches the register, and the earlier close remains
    // the only EndChk.
    EXPECT_EQ(journal.mid(calls), QStringList{QStringLiteral("EcrCheckLink\t1")});
    EXPECT_EQ(journal.count(QStringLiteral("FpCommand\tEndChk\t0\t0")), 1);
}

TEST_F(CashCommands, RefusalsAndFailuresExitWithOne)
{
    // The simulator fails the first article call with -8. The command reports that code as no link
    // to the register.
    SimulatorProcess sim({QStringLiteral("--fail"), QStringLiteral("article 1=-8")});
    const QString host = QStringLiteral("127.0.0.1:%1").arg(sim.port());
    configure(1, host);
    // 234,59 is one kopeck below 234,60. "много" does not parse. Cheque 8 has no units. 300 passes
    // the money check and reaches the failing first article.
    EXPECT_EQ(cash({QStringLiteral("7"), QStringLiteral("--paid"), QStringLiteral("234,59")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Недостаточно денег для оплаты товара."))) << err.toStdString();
    EXPECT_EQ(cash({QStringLiteral("7"), QStringLiteral("--paid"), QStringLiteral("много")}), 1);
    EXPECT_EQ(cash({QStringLiteral("8"), QStringLiteral("--paid"), QStringLiteral("100")}), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Чек с нулевой суммой не оплачивается")));
    EXPECT_EQ(cash({QStringLiteral("7"), QStringLiteral("--paid"), QStringLiteral("300")}), 1) << "a refused line";
    EXPECT_TRUE(err.contains(QStringLiteral("Чек будет аннулирован! нет связи с ЭККА"))) << err.toStdString();

    // Kind 3 fails at the connection step, before any sale is sent.
    configure(3, host);
    EXPECT_EQ(cash({QStringLiteral("7"), QStringLiteral("--paid"), QStringLiteral("300")}), 1);
    EXPECT_TRUE(out.contains(QStringLiteral("Подключение: неизвестный тип ЭККА")));

    // Nobody listens on the port any more.
    quint16 deadPort = sim.port();
    {
        // This simulator is killed when the block ends, leaving a port that nothing listens on.
        SimulatorProcess other({});
        deadPort = other.port();
    }
    configure(1, QStringLiteral("127.0.0.1:%1").arg(deadPort));
    EXPECT_EQ(cash({QStringLiteral("7"), QStringLiteral("--paid"), QStringLiteral("300")}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Нет связи с мостом ЭККА"))) << err.toStdString();
}

} // namespace
