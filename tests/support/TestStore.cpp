/*
 * Implements the test helpers. TestStore makes a temporary program directory with its working dirs
 * and an ini file, then opens a store, either a SQLite file in that directory or a PostgreSQL
 * schema of random name reached through search_path. It can initialize the store with the admin
 * password, and its destructor closes the store before dropping any schema. EngineTest makes one
 * TestStore per test for its engine parameter. The free functions read one value or a count and
 * run the CLI binary.
 */
#include "support/TestStore.h"

#include "shell/Config.h"
#include "store/Migrations.h"
#include "store/SqlQuery.h"
#include "store/StoreSetup.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QUuid>

namespace {

// Empty when the variable is unset, which postgresAvailable treats as no server.
QString pgBase() { return qEnvironmentVariable("DETALIX_TEST_PG"); }

// Tests run without a QCoreApplication in main(); Qt SQL needs one for its plugins.
void ensureApplication()
{
    // Static because QCoreApplication keeps references to argc and argv, which must outlive it.
    static int argc = 1;
    static char name[] = "detalix-tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

} // namespace

bool TestStore::postgresAvailable() { return !pgBase().isEmpty(); }

TestStore::TestStore(Engine engine, bool initialize)
    : m_engine(engine)
{
    ensureApplication();
    m_home = std::make_unique<ProgramDir>(m_dir.path());
    m_home->createWorkingDirs();
    m_config.engine = engine;
    Config ini;
    if (engine == Engine::Sqlite) {
        m_config.sqliteFile = QDir(m_dir.path()).filePath(Config::sqliteFileName());
        m_config.create = true;
        ini.setValue(QStringLiteral("Engine"), QStringLiteral("sqlite"));
    } else {
        // "t_" plus the first 16 hex digits of a new UUID gives each test a schema of its own.
        m_schema = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        StoreConfig admin{Engine::Postgres, {}, pgBase()};
        Store a(admin);
        a.open();
        a.execute(QStringLiteral("CREATE SCHEMA %1").arg(m_schema));
        // search_path in the connection options makes unqualified table names resolve inside the
        // test schema.
        m_config.pgConnection = pgBase() + QStringLiteral(" options='-c search_path=%1'").arg(m_schema);
        ini.setValue(QStringLiteral("Engine"), QStringLiteral("postgres"));
        ini.setValue(QStringLiteral("Connection"), m_config.pgConnection);
    }
    // The ini lets child processes pointed at this program directory reach the same store.
    ini.save(m_home->iniFile());
    m_store = std::make_unique<Store>(m_config);
    m_store->open();
    if (initialize)
        StoreSetup::initialize(*m_store, adminPassword());
}

TestStore::~TestStore()
{
    // The store is closed first, then a separate admin connection drops the schema.
    m_store.reset();
    if (!m_schema.isEmpty()) {
        // Errors are swallowed so the destructor never throws.
        try {
            Store a(StoreConfig{Engine::Postgres, {}, pgBase()});
            a.open();
            a.execute(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(m_schema));
        } catch (...) {
        }
    }
}

std::unique_ptr<Store> TestStore::connect() const
{
    auto s = std::make_unique<Store>(m_config);
    s->open();
    return s;
}

void EngineTest::SetUp()
{
    if (GetParam() == Engine::Postgres && !TestStore::postgresAvailable())
        GTEST_SKIP() << "DETALIX_TEST_PG is not set";
    m_db = std::make_unique<TestStore>(GetParam(), initializeStore());
}

void EngineTest::TearDown() { m_db.reset(); }

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Sqlite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Engine engine, std::ostream *os) { *os << (engine == Engine::Sqlite ? "SQLite" : "PostgreSQL"); }

QString scalar(Store &store, const QString &sql)
{
    SqlQuery q(store, sql);
    q.exec();
    // An empty QString when the query returns no row.
    return q.next() ? q.value(0).toString() : QString();
}

qint64 count(Store &store, const QString &table, const QString &where)
{
    // An empty where gives a plain count; count(s, "price", "WH0 > 0") runs SELECT COUNT(*) FROM
    // <quoted price> WHERE WH0 > 0.
    return scalar(store, QStringLiteral("SELECT COUNT(*) FROM %1%2")
                             .arg(store.dialect().ident(table), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
        .toLongLong();
}

int runCli(const QStringList &args, QString *out, QString *err, const QStringList &extraEnv)
{
    ensureApplication();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : extraEnv)
        env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DETALIX_CLI_PATH), args);
    // Waits up to 300 seconds for the child.
    p.waitForFinished(300000);
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    // Returns -1 when the child did not exit normally, for example when it was killed.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
