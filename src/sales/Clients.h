#pragma once

#include "store/IntegrityRules.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class Store;
struct ActingUser;

struct ClientRecord
{
    std::optional<qint64> id; // none for a client not yet stored
    QString name;
    QString type;
    QString contacter;
    QString phones;
    QString fax;
    QString address;
    QString codNds;
    QString codSvid;
    QString notes;
    std::optional<int> kredit; // payment term in days
    QString manager;           // SM_FLN: the responsible user's login name
    QString region;
};

enum class ClientOrder { ByNumber, ByName };

// The client directory. Rows with ID 0 or below are service rows (ID 0 is the shop itself): they are
// never changed, and the shop is never deleted.
class Clients
{
public:
    static const QStringList &types();    // the five kinds the editor offers
    static QString allClients();          // "Все клиенты", the list choice without a filter

    // Clients of one kind (all when `type` is empty or "Все клиенты"), ordered by number or by name.
    static QList<ClientRecord> list(Store &store, const QString &type = {}, ClientOrder order = ClientOrder::ByName);
    static std::optional<ClientRecord> find(Store &store, qint64 id);
    // The first client in `clients` whose ordering field (number or name) begins with the typed text,
    // letter case ignored; -1 when none does or the text is empty.
    static int locate(const QList<ClientRecord> &clients, const QString &typed, ClientOrder order);
    // The first client in name order whose name begins with the typed text (the basket's search box).
    static std::optional<ClientRecord> findByNamePrefix(Store &store, const QString &typed);

    // Stores a new client (returns the ID the store gave him) or an edited one (returns his ID). Editing
    // a service row is refused with serviceRowWarning(). When the kind of an edited client changes, his
    // issued units follow in the same transaction, so the row and its units are stored together or not
    // at all.
    static qint64 save(Store &store, const ActingUser &user, const ClientRecord &client);
    static QString serviceRowWarning();

    // Deletes a client after the confirmation. Only the administrator may; the shop (ID 0) is never
    // deleted and nobody is asked. Returns false when nothing was deleted.
    static bool remove(Store &store, const ActingUser &user, qint64 id, const Confirm &confirm);

    // The users to choose the responsible manager from: login name and full name, in full-name order.
    static QList<QPair<QString, QString>> managers(Store &store);
    static QStringList regions(Store &store);
};
