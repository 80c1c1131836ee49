#pragma once

#include "store/IntegrityRules.h"
#include "store/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Store;
struct ActingUser;

// One document of a book (a supplier payment, an expense document).
struct BookDocument
{
    QString type;       // DOC_TYPE
    QString number;     // DOC_NUM
    QDate date;         // DOC_DATA
    Money amount;
    QString note;
    QStringList owner;  // values of the book's owner columns (the supplier; the chart node and item)
    QString displayed() const; // ОР26-0001
};

// A book of numbered documents in one table without a key of its own: DOC_TYPE, DOC_NUM, DOC_DATA, an
// amount, a note and the columns naming what the document belongs to. A document is numbered from the
// counter of its own type when it is added. Changes are guarded by the values the user was shown, so a
// document another workstation changed or deleted meanwhile is refused instead of overwritten.
class DocumentBook
{
public:
    struct Definition
    {
        QString table;
        QStringList ownerColumns;
        QString amountColumn;
        QString right;       // the window's action whose gate decides who may keep the book
        QStringList types;   // the "Р" series first, then the "Н" series
        QString what;        // "Оплата", "Расходный документ": for the messages
    };
    explicit DocumentBook(Definition def) : m_def(std::move(def)) {}
    const Definition &definition() const { return m_def; }

    // Documents in date, type and number order. An empty owner lists every owner, an empty type every
    // type, invalid dates leave the period open.
    QList<BookDocument> list(Store &store, const QStringList &owner, const QString &type = {},
                             const QDate &from = {}, const QDate &to = {}) const;
    // A document by its displayed number; throws UserError when none or several match.
    BookDocument require(Store &store, const QString &displayed) const;

    BookDocument add(Store &store, const ActingUser &user, const QStringList &owner, const QString &type,
                     const QDate &date, Money amount, const QString &note) const;
    BookDocument edit(Store &store, const ActingUser &user, const BookDocument &shown, const QDate &date,
                      Money amount, const QString &note) const;
    // Returns false when the question was answered No.
    bool remove(Store &store, const ActingUser &user, const BookDocument &shown, const QString &question,
                const Confirm &confirm) const;

private:
    void check(const ActingUser &user, const QDate &date, Money amount, const QString &note) const;
    QString guard() const;
    Definition m_def;
};
