#pragma once

#include <QString>

struct ServerSetupRequest
{
    // libpq connection string of a superuser or a role with CREATEDB and CREATEROLE.
    QString adminConnection;
    QString database;
    QString role;
    QString rolePassword;
    QString adminPassword; // the program's user Admin in the new store
};

struct ServerSetupResult
{
    // What a workstation writes into detalix.ini as Connection (no password in it).
    QString workstationConnection;
    // The ~/.pgpass line for it, with the password left for the user to fill in.
    QString pgpassLine;
};

// Prepares a PostgreSQL server for a shop: a database in the C.UTF-8 locale the store requires, a login
// role without superuser, database or role creation rights that owns a schema of its name there, and the
// store created by that role, so that the workstations never connect with more rights than the store
// needs. The role's password reaches the server only as its SCRAM verifier.
class ServerSetup
{
public:
    // Throws UserError when a name is not a plain identifier, the database or role already exists, or the
    // connecting role lacks the rights; StoreError with the server's message otherwise.
    static ServerSetupResult run(const ServerSetupRequest &request);
};
