#pragma once

#include <QString>
#include <functional>

class Store;

// Numbered schema migrations with the version recorded in dx_schema. Opening a store applies what is
// missing, each migration in its own transaction.
//
// Migration 1 creates every table from the table definitions of Schema. A later change to a table adds
// the column to Schema *and* a new numbered migration that adds it where it is missing
// (addColumnIfMissing), so stores created at any version end up alike.
class Migrations
{
public:
    static int latestVersion();
    static int currentVersion(Store &store); // 0 for a store without the version table
    static void apply(Store &store);
    // Called before the first step that upgrades a store already in use (never for a new one), with the
    // version it stands at: the programs take a backup there. Throwing stops the upgrade untouched.
    using BeforeUpgrade = std::function<void(Store &store, int fromVersion)>;
    static void setBeforeUpgrade(BeforeUpgrade hook);
    static void createTable(Store &store, const QString &table);
    static void addColumnIfMissing(Store &store, const QString &table, const QString &column);
    // Brings the column checks (text widths, number ranges) of an existing table in line with Schema:
    // PostgreSQL replaces the constraints, SQLite rebuilds the table with its rows, indexes and sequence.
    static void refreshColumnChecks(Store &store, const QString &table);
};
