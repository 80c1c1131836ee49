#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Store;

struct CrossExchangeRow
{
    qint64 recno = 0;
    QString partNumber;
    QString shortNumber;
    QString group; // the exchange file's group number
};

// One group of the exchange table that needs the user: its rows and the collected dictionary numbers.
struct CrossConflict
{
    QList<CrossExchangeRow> rows;
    QStringList collected;
};

struct CrossDecision
{
    enum Kind { Add, New, Skip, Abort };
    Kind kind = Abort;
    QString current; // for Add: the number the group is added under
};

class CrossImportListener
{
public:
    virtual ~CrossImportListener();
    virtual void state(const QString &text);
    virtual void progress(qint64 minimum, qint64 maximum, qint64 value);
    // Checked between groups; pending window messages may be processed here.
    virtual bool stopRequested();
    // Called with no store transaction open, so the dialog may merge numbers.
    virtual CrossDecision conflict(const CrossConflict &conflict);
};

struct CrossImportResult
{
    int groups = 0;      // groups handled and removed from the exchange table
    int added = 0;       // rows added to `cross`
    int skipped = 0;     // groups left in the exchange table
    bool stopped = false;
    // The import's log: one line per link skipped because it was vetoed, with the veto's reason.
    QStringList vetoed;
};

// The import of cross-reference groups from the exchange table "cross.db" into `cross`.
class CrossImport
{
public:
    // `level` is the acting user's: the import belongs to managers, directors and administrators.
    CrossImport(Store &store, const QString &level, CrossImportListener &listener);
    // Throws UserError with refusedText() for a level without the right, StoreError when the exchange
    // table cannot be opened; groups handled before an error stay handled (the exchange table shrinks as
    // it goes, so a second run resumes).
    CrossImportResult run(const QString &exchangeFile);
    static QString refusedText();

private:
    Store &m_store;
    QString m_level;
    CrossImportListener &m_listener;
};
