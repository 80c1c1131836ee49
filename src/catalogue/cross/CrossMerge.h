#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Store;

// Merging cross-reference numbers: the first number survives and every other one is replaced by it in
// `cross`, `price`, `prihtovar` and `skltovar`, in one transaction. Retired price rows ("0000000000")
// are never touched.
class CrossMerge
{
public:
    static QString onlyOneSelectedMessage();
    // `numbers` in list order; fewer than two refuses with the message above (UserError).
    // waitText receives "Изменение кроссов в прайсах..." and the following stage texts.
    // A merge that would bring a part back into a group it was vetoed from is refused (UserError naming
    // the veto); vetoes of the merged groups move to the survivor, and every moved row records the merge
    // (by `user`, when known) in its history.
    static QString merge(Store &store, const QStringList &numbers,
                         const std::function<void(const QString &)> &waitText = {}, const QString &user = {});
};
