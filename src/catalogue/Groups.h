#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Store;

struct GroupInfo
{
    QString code;
    QString supplier;
    QString name;
    int discount = 0;
    qint64 expCode = 0;
    QString supplierName;
};

// The product to move: a price row's supplier, part number and group.
struct GroupChangeRequest
{
    QString supplier;
    QString partNumber;
    QString oldGroup;
    QString newGroup;
};

// Product groups of the suppliers and the administrator's move of one product to another group.
class Groups
{
public:
    // Editing the directory (tool bar, discount column, in-place editing) is for directors and
    // administrators; other levels browse it read-only without the discount.
    static bool canEdit(const QString &level);
    // Moving a product between groups is the administrator's.
    static bool canChangeGroup(const QString &level);

    // The group with its supplier's name, or nothing when the group or the supplier is unknown.
    static std::optional<GroupInfo> find(Store &store, const QString &code, const QString &supplier);
    // The groups of one supplier (all when supplier is empty) in the order CODE, SUPPLIER.
    static QList<GroupInfo> list(Store &store, const QString &supplier = {});
    // The first group whose code is at or after the typed text in the order CODE, SUPPLIER (letter case
    // ignored); its position in `groups`, or -1 when the text is after every code.
    static int nearest(const QList<GroupInfo> &groups, const QString &typed);

    // Directory edits; each refuses for a level that may not edit (UserError) and reports the engine's
    // message as a StoreError. Deletion asks the confirmation first; false when the answer was No.
    static void insert(Store &store, const QString &level, const GroupInfo &group);
    static void update(Store &store, const QString &level, const QString &oldCode, const QString &oldSupplier,
                       const GroupInfo &group);
    static bool remove(Store &store, const QString &level, const QString &code, const QString &supplier,
                       const std::function<bool(const QString &)> &confirm);

    // Rewrites the product's group in egroups, minsklad, preorder, prihtovar (by part number and group
    // only: invoice lines carry no supplier), skltovar and price, in one transaction: an error of any of
    // them changes nothing. An empty new group code is refused. Only for the administrator.
    static void changeGroup(Store &store, const QString &level, const GroupChangeRequest &request);
    static QString emptyNewGroupText();
};
