#pragma once

#include "shell/ProgramDir.h"
#include "store/Store.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// A fresh program directory and store for one test. On SQLite the store is a file in a temporary
// directory; on PostgreSQL ($DETALIX_TEST_PG) it is a schema of its own, dropped at the end.
class TestStore
{
public:
    explicit TestStore(Engine engine, bool initialize = true);
    ~TestStore();

    Store &store() { return *m_store; }
    Engine engine() const { return m_engine; }
    const ProgramDir &home() const { return *m_home; }
    // A second connection to the same store (another workstation).
    std::unique_ptr<Store> connect() const;
    // The store configuration, e.g. to hand to a child process through detalix.ini.
    const StoreConfig &config() const { return m_config; }
    // The administrator password the store was initialized with.
    static QString adminPassword() { return QStringLiteral("admin"); }

    static bool postgresAvailable();

private:
    Engine m_engine;
    QTemporaryDir m_dir;
    std::unique_ptr<ProgramDir> m_home;
    StoreConfig m_config;
    QString m_schema;
    std::unique_ptr<Store> m_store;
};

// Base for tests that run on both engines: TEST_P(MyTest, ...) with INSTANTIATE_ENGINES(MyTest).
// The PostgreSQL leg is skipped, not failed, when no server is configured.
class EngineTest : public ::testing::TestWithParam<Engine>
{
protected:
    void SetUp() override;
    void TearDown() override;
    Store &store() { return m_db->store(); }
    TestStore &db() { return *m_db; }
    Engine engine() const { return GetParam(); }
    virtual bool initializeStore() const { return true; }

private:
    std::unique_ptr<TestStore> m_db;
};

std::string engineName(const ::testing::TestParamInfo<Engine> &info);
void PrintTo(Engine engine, std::ostream *os);

#define INSTANTIATE_ENGINES(Suite)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineName)

// Small helpers for assertions.
QString scalar(Store &store, const QString &sql);
qint64 count(Store &store, const QString &table, const QString &where = {});

// Runs detalix-cli with the arguments; returns exit code, fills stdout/stderr.
int runCli(const QStringList &args, QString *out = nullptr, QString *err = nullptr,
           const QStringList &extraEnv = {});
