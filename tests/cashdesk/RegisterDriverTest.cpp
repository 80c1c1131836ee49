/*
 * Checks the register connection sequences and the register simulator that stands behind the
 * tests. A driver (BridgeEcrFisc or BridgeMiniFp) talks through a link to RegisterSimulator, which
 * journals each call as one line of tab-separated fields. Failure specs of the form "op call=code"
 * make a chosen call return a chosen code, so each branch of RegisterConnect can be reached and
 * its call sequence compared with the journal. The later tests run the same drivers over
 * TcpRegisterLink to a BridgeThread socket. Every broken bridge, whether absent, silent, closing,
 * garbled, answering another id or refusing, must surface as a RegisterError with a readable text
 * within a few seconds.
 */
#include "CashDeskSupport.h"

#include "cashdesk/RegisterConnect.h"
#include "store/StoreError.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Empty parts are dropped, so the trailing "\n" of each journal literal adds no empty entry.
QStringList lines(const char *text) { return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

// failures are parsed and added before the connect runs; ready and text are the Result that
// connect must return.
struct ConnectCase
{
    const char *name;
    QStringList failures;
    bool ready;
    const char *text;
    const char *journal; // one call per line, fields separated by tabs
};

class DatecsConnect : public ::testing::TestWithParam<ConnectCase>
{
};

TEST_P(DatecsConnect, SequenceAndAnswer)
{
    const ConnectCase &c = GetParam();
    RegisterSimulator sim;
    // Failures are registered before the driver makes any call, so the call numbers in the specs
    // count from the first call of the connect.
    for (const QString &f : c.failures)
        sim.addFailure(RegisterSimulator::parseFailure(f));
    SimulatorLink link(sim);
    BridgeEcrFisc ecr(link);
    const RegisterConnect::Result r = RegisterConnect::datecs(ecr);
    EXPECT_EQ(r.ready, c.ready);
    EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    EXPECT_EQ(sim.journal(), lines(c.journal));
}

// This is the journal when the first link check does not report ready: reset, close and reopen
// port 1 at 4800, reset, then check the link again. A fresh simulator takes this path.
const char *const fullDatecs = "EcrCheckLink\t1\nEcrReset\nEcrClosePort\t1\nEcrOpenPort\t1\t4800\nEcrReset\nEcrCheckLink\t1\n";

// A first link status of 1 or 3 ends the connect at once, so anything above one counts as ready.
// The second link check must return exactly 1: "link 2=2" gives the unknown-error text. An open
// failure stops the journal after EcrOpenPort, and its code alone picks the text.
INSTANTIATE_TEST_SUITE_P(
    Answers, DatecsConnect,
    ::testing::Values(
        ConnectCase{"closedPortIsOpened", {}, true, "Ok", fullDatecs},
        ConnectCase{"linkAnswersAtOnce", {QStringLiteral("link 1=1")}, true, "Ok", "EcrCheckLink\t1\n"},
        ConnectCase{"linkAboveOneCountsAsReady", {QStringLiteral("link 1=3")}, true, "Ok", "EcrCheckLink\t1\n"},
        ConnectCase{"portBusy", {QStringLiteral("open 1=-3")}, false, "порт занят",
                    "EcrCheckLink\t1\nEcrReset\nEcrClosePort\t1\nEcrOpenPort\t1\t4800\n"},
        ConnectCase{"badSpeed", {QStringLiteral("open 1=-2")}, false, "неверно указана скорость",
                    "EcrCheckLink\t1\nEcrReset\nEcrClosePort\t1\nEcrOpenPort\t1\t4800\n"},
        ConnectCase{"openUnknown", {QStringLiteral("open 1=-8")}, false, "неизвестная ошибка",
                    "EcrCheckLink\t1\nEcrReset\nEcrClosePort\t1\nEcrOpenPort\t1\t4800\n"},
        ConnectCase{"noLinkAfterOpen", {QStringLiteral("link 2=-8")}, false, "нет связи с ЭККА", fullDatecs},
        ConnectCase{"secondLinkMustBeOne", {QStringLiteral("link 2=2")}, false, "неизвестная ошибка", fullDatecs}),
    [](const auto &info) { return std::string(info.param.name); });

class MiniFpConnect : public ::testing::TestWithParam<ConnectCase>
{
};

TEST_P(MiniFpConnect, SequenceAndAnswer)
{
    const ConnectCase &c = GetParam();
    RegisterSimulator sim;
    for (const QString &f : c.failures)
        sim.addFailure(RegisterSimulator::parseFailure(f));
    SimulatorLink link(sim);
    BridgeMiniFp fp(link);
    const RegisterConnect::Result r = RegisterConnect::miniFp(fp);
    EXPECT_EQ(r.ready, c.ready);
    EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    EXPECT_EQ(sim.journal(), lines(c.journal));
}

// When the shift cannot begin, FpErrorText is read after FpErrorCode, and its text becomes the
// answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, MiniFpConnect,
    ::testing::Values(
        ConnectCase{"printerIsSetUp", {}, true, "Ok",
                    "FpState\nFpIntOption\t0\nWorkPort\tAUTO\nFpConnect\t1\t0\nFpCommand\tSmenBegin\t0\t0\nFpErrorCode\n"},
        ConnectCase{"shiftRefused", {QStringLiteral("smenbegin 1=12")}, false, "Ошибка принтера 12",
                    "FpState\nFpIntOption\t0\nWorkPort\tAUTO\nFpConnect\t1\t0\nFpCommand\tSmenBegin\t0\t0\n"
                    "FpErrorCode\nFpErrorText\n"},
        // The connect answer is not looked at; the shift that cannot open tells.
        ConnectCase{"connectRefused", {QStringLiteral("connect 1=3")}, false, "Нет связи с принтером",
                    "FpState\nFpIntOption\t0\nWorkPort\tAUTO\nFpConnect\t1\t0\nFpCommand\tSmenBegin\t0\t0\n"
                    "FpErrorCode\nFpErrorText\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// After a successful connect, a second connect only asks FpState. The journal grows by exactly
// that one line past the size taken before.
TEST(MiniFpConnect, APrinterAlreadySetUpIsOnlyAsked)
{
    RegisterSimulator sim;
    SimulatorLink link(sim);
    BridgeMiniFp fp(link);
    ASSERT_TRUE(RegisterConnect::miniFp(fp).ready);
    const qsizetype before = sim.journal().size();
    const RegisterConnect::Result again = RegisterConnect::miniFp(fp);
    EXPECT_TRUE(again.ready);
    EXPECT_EQ(sim.journal().mid(before), QStringList{QStringLiteral("FpState")});
}

// An op name is matched without regard to case, and short names map to full ops: "article" becomes
// EcrArticle and "EndChk" becomes FpCommand:EndChk. Spaces around "=" are allowed, and "*" parses
// to call 0 while a written 0 is refused. A spec without a call, with a call of 0 or below, with a
// non-numeric code, with an unknown op or with no op throws UserError.
TEST(RegisterSimulator, FailureSpecifications)
{
    struct Case
    {
        const char *spec;
        const char *op;
        int call, code;
    } good[] = {{"article 2=-8", "EcrArticle", 2, -8}, {"EcrTotal 1=-5", "EcrTotal", 1, -5},
                {"sale * = 12", "FpSale", 0, 12},     {"EndChk 1=3", "FpCommand:EndChk", 1, 3},
                {"voidchk 2=1", "FpCommand:VoidChk", 2, 1}};
    for (const Case &c : good) {
        const RegisterSimulator::Failure f = RegisterSimulator::parseFailure(QString::fromLatin1(c.spec));
        EXPECT_EQ(f.op, QString::fromLatin1(c.op)) << c.spec;
        EXPECT_EQ(f.call, c.call) << c.spec;
        EXPECT_EQ(f.code, c.code) << c.spec;
    }
    for (const char *bad : {"article", "article 0=1", "article 2=x", "nosuch 1=1", "article -1=2", "2=-8"})
        EXPECT_THROW(RegisterSimulator::parseFailure(QString::fromLatin1(bad)), UserError) << bad;
}

TEST(RegisterSimulator, RefusesWhatARegisterRefuses)
{
    RegisterSimulator sim;
    SimulatorLink link(sim);
    BridgeEcrFisc ecr(link);
    // Before any connect the port is closed, so even a well-formed article line gets -1.
    EXPECT_EQ(ecr.EcrArticle(1, QStringLiteral("100;name;1.00;1.000;1;1;1;0;0;")), -1) << "port closed";
    ASSERT_TRUE(RegisterConnect::datecs(ecr).ready);
    const Money zero;
    struct Case
    {
        const char *line;
        int status;
    } cases[] = {
        {"100;name;1.00;1.000;1;1;1;0;0", -5},    // the last field lacks its ";"
        {"100;na;me;1.00;1.000;1;1;1;0;0;", -5},  // ten fields
        {"100;name;1.0;1.000;1;1;1;0;0;", -5},    // one decimal
        {"100;name;1,00;1.000;1;1;1;0;0;", -5},   // decimal comma
        {"100;name;1.00;1;1;1;1;0;0;", -5},       // quantity without decimals
        {"100;name;1.00;0.000;1;1;1;0;0;", -5},   // nothing sold
        {"100;name;1.00;1.000;1;1;1;0;1;", -5},   // a fixed field changed
        {"100;name;1.00;-1.000;1;1;1;0;0;", -4},  // a reversal with no open cheque
        {"100;name;1.00;2.000;1;1;1;0;0;", 1},
        {"100;name;1.00;-3.000;1;1;1;0;0;", -4},  // more reversed than sold
        {"100;name;1.00;-2.000;1;1;1;0;0;", 1},
    };
    // The cases run in order against one open cheque. A reversal of 1.000 is refused with -4
    // before anything is sold. After 2.000 are sold, reversing 3.000 is refused while reversing
    // 2.000 is accepted.
    for (const Case &c : cases)
        EXPECT_EQ(ecr.EcrArticle(1, QString::fromLatin1(c.line)), c.status) << c.line;
    // The same line under logical number 2 gets -2 instead of -4 or -5.
    EXPECT_EQ(ecr.EcrArticle(2, QStringLiteral("100;name;1.00;1.000;1;1;1;0;0;")), -2);
    // The total closes the cheque whose sale was fully reversed. After that no cheque is open, so
    // the next total and the cancel both get -4.
    EXPECT_EQ(ecr.EcrTotal(1, zero, 0), 1) << "the reversed cheque still closes";
    EXPECT_EQ(ecr.EcrTotal(1, zero, 4), -4) << "no cheque open";
    EXPECT_EQ(ecr.EcrCancelCheque(1), -4);

    BridgeMiniFp fp(link);
    QString reply;
    // Before the MiniFp connect, BegChk returns 6 with reply "ERR 6". After it, an empty reply
    // means the command was accepted.
    EXPECT_EQ(fp.FpCommand(QStringLiteral("BegChk"), 0, 0, reply), 6);
    EXPECT_EQ(reply, QStringLiteral("ERR 6"));
    ASSERT_TRUE(RegisterConnect::miniFp(fp).ready);
    fp.FpCommand(QStringLiteral("BegChk"), 0, 0, reply);
    EXPECT_TRUE(reply.isEmpty());
    // A 13-digit code is refused with 2, and so is a 47-character name. The accepted sale uses a
    // 14-digit code like the ones ChequeFormat::articleCode builds.
    EXPECT_EQ(fp.FpSale(QStringLiteral("1090012350700"), Money::fromInt(1), 1, 1, 1, 1, QStringLiteral("x")), 2);
    EXPECT_EQ(fp.FpErrorText(), QStringLiteral("Неверные параметры продажи"));
    EXPECT_EQ(fp.FpSale(QStringLiteral("10900123507001"), Money::fromInt(1), 1, 1, 1, 1, QString(47, QLatin1Char('x'))), 2);
    EXPECT_EQ(fp.FpSale(QStringLiteral("10900123507001"), Money::fromInt(5), 2, 1, 1, 1, QStringLiteral("x")), 0);
    // Payments add up: 9 is short of the sale, and a further 1 lets EndChk close it. So the sale
    // of price 5 with 2 in the third argument counts as 10.
    fp.FpPayment(0, Money::fromInt(9));
    fp.FpCommand(QStringLiteral("EndChk"), 0, 0, reply);
    EXPECT_EQ(reply, QStringLiteral("ERR 3")) << "paid less than sold";
    fp.FpPayment(0, Money::fromInt(1));
    fp.FpCommand(QStringLiteral("EndChk"), 0, 0, reply);
    EXPECT_TRUE(reply.isEmpty());
    // Two cheques are closed: the Datecs one by EcrTotal and the MiniFp one by EndChk.
    EXPECT_EQ(sim.closedCheques(), 2);
}

// Non-JSON input, an unknown op, a wrong argument count and an unknown register each get an object
// with "error". A Hello needs no register and echoes its id with simulator set.
TEST(RegisterSimulator, RequestsOutsideTheProtocolGetAnErrorAnswer)
{
    RegisterSimulator sim;
    auto answer = [&](const char *line) { return QJsonDocument::fromJson(sim.handleLine(line)).object(); };
    EXPECT_TRUE(answer("not json").contains(QStringLiteral("error")));
    EXPECT_TRUE(answer(R"({"id":1,"register":"datecs","op":"EcrFly","args":[1]})").contains(QStringLiteral("error")));
    EXPECT_TRUE(answer(R"({"id":2,"register":"datecs","op":"EcrArticle","args":[1]})").contains(QStringLiteral("error")));
    EXPECT_TRUE(answer(R"({"id":3,"register":"other","op":"EcrReset","args":[]})").contains(QStringLiteral("error")));
    const QJsonObject hello = answer(R"({"id":4,"op":"Hello"})");
    EXPECT_EQ(hello.value(QStringLiteral("id")).toInt(), 4);
    EXPECT_TRUE(hello.value(QStringLiteral("simulator")).toBool());
}

// The drivers over a real socket: answers, a dead or silent bridge, garbage and a closed connection.
TEST(RegisterBridge, CallsTravelAsJsonLinesAndFailuresAreClearTexts)
{
    RegisterSimulator sim;
    // The bridge thread calls handleLine while this thread later reads the journal, so both sides
    // take the same lock.
    QMutex lock;
    BridgeThread bridge([&](const QByteArray &line) -> std::optional<QByteArray> {
        QMutexLocker guard(&lock);
        return sim.handleLine(line);
    });
    TcpRegisterLink link(bridge.endpoint());
    BridgeEcrFisc ecr(link);
    EXPECT_TRUE(link.isSimulator());
    EXPECT_EQ(link.bridgeName(), RegisterSimulator::name());
    EXPECT_TRUE(RegisterConnect::datecs(ecr).ready);
    EXPECT_EQ(ecr.EcrArticle(1, QStringLiteral("100;Фильтр;350.07;1.000;1;1;1;0;0;")), 1);
    EXPECT_EQ(ecr.EcrTotal(1, Money::parse(QStringLiteral("350.07")), 0), 1);
    QMutexLocker guard(&lock);
    // The first six journal lines are the connect sequence in fullDatecs, so mid(6) starts at the
    // article call. The Money total reaches the journal as "350.07".
    EXPECT_EQ(sim.journal().mid(6), (QStringList{QStringLiteral("EcrArticle\t1\t100;Фильтр;350.07;1.000;1;1;1;0;0;"),
                                                 QStringLiteral("EcrTotal\t1\t350.07\t0")}));
}

TEST(RegisterBridge, DeadSilentAndBrokenBridgesFailWithAText)
{
    // The bridge is destroyed at the end of this block, leaving its port with no listener for the
    // link to reach.
    quint16 freePort;
    {
        BridgeThread gone([](const QByteArray &) { return std::optional<QByteArray>(); });
        freePort = gone.port();
    }
    {
        TcpRegisterLink link({QStringLiteral("127.0.0.1"), freePort, 3000, 10000});
        BridgeEcrFisc ecr(link);
        try {
            ecr.EcrReset();
            ADD_FAILURE() << "no bridge, yet an answer";
        } catch (const RegisterError &e) {
            // The message must name the host and port the link tried.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Нет связи с мостом ЭККА 127.0.0.1:%1").arg(freePort)))
                << e.message().toStdString();
        }
    }
    struct Case
    {
        const char *name;
        BridgeThread::Answer answer;
        const char *message;
    };
    // The greeting is answered as request id 1, so the first real call goes out as id 2. An error
    // object under that id must be passed on in the RegisterError text.
    const QByteArray helloOk = R"({"id":1,"result":"мост"})";
    const Case cases[] = {
        {"silent", [](const QByteArray &) { return std::optional<QByteArray>(QByteArray()); }, "не ответил за 1 с"},
        {"closes", [](const QByteArray &) { return std::optional<QByteArray>(); }, "закрыл соединение"},
        {"garbage", [](const QByteArray &) { return std::optional<QByteArray>("<html>"); },
         "прислал ответ не в формате JSON: <html>"},
        {"wrongId", [](const QByteArray &) { return std::optional<QByteArray>(R"({"id":99,"result":1})"); },
         "ответил не на тот запрос"},
        {"refuses",
         [helloOk](const QByteArray &line) {
             if (line.contains("Hello"))
                 return std::optional<QByteArray>(helloOk);
             return std::optional<QByteArray>(R"({"id":2,"error":"порт COM1 занят"})");
         },
         "Ошибка моста ЭККА: порт COM1 занят"},
    };
    // Each case gets its own bridge and link, so one broken connection cannot affect the next
    // case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BridgeThread bridge(c.answer);
        // The silent case's expected text names 1 s, matching the 1000 passed to endpoint here.
        TcpRegisterLink link(bridge.endpoint(1000));
        BridgeEcrFisc ecr(link);
        QElapsedTimer clock;
        clock.start();
        try {
            ecr.EcrCheckLink(1);
            ADD_FAILURE() << "an answer where none should be";
        } catch (const RegisterError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        // Each failure must be reported within 5 s rather than hanging.
        EXPECT_LT(clock.elapsed(), 5000);
    }
}

TEST(RegisterBridge, AFreshConnectionAfterTheBridgeWentAway)
{
    RegisterSimulator sim;
    QMutex lock;
    std::atomic<int> calls{0};
    // The third request (after the greeting and one call) finds the connection closed.
    BridgeThread bridge([&](const QByteArray &line) -> std::optional<QByteArray> {
        QMutexLocker guard(&lock);
        // Counting under the lock keeps the third request the one that is dropped.
        if (++calls == 3)
            return std::nullopt;
        return sim.handleLine(line);
    });
    TcpRegisterLink link(bridge.endpoint());
    BridgeEcrFisc ecr(link);
    EXPECT_EQ(ecr.EcrReset(), 1);
    // The dropped request makes only this call throw; the next reset gets an answer again over the
    // same link.
    EXPECT_THROW(ecr.EcrReset(), RegisterError);
    EXPECT_EQ(ecr.EcrReset(), 1);
}

} // namespace
