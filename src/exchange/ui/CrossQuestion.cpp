/*
 * Shows TFormEditCross for one price-list part, set up as a one-row conflict carrying the part's
 * short number and its name as group, and turns the dialog's decision into a CrossAnswer.
 */
#include "exchange/ui/CrossQuestion.h"

#include "catalogue/cross/ShortNumber.h"
#include "catalogue/cross/ui/TFormEditCross.h"

CrossAnswer askCrossInDialog(Store &store, Dialogs &dialogs, QWidget *parent, const QString &part,
                             const QString &name, const QStringList &numbers)
{
    TFormEditCross dialog(store, dialogs, parent);
    CrossExchangeRow row;
    row.partNumber = part;
    row.shortNumber = ShortNumber::reduce(part);
    row.group = name;
    dialog.setup(CrossConflict{{row}, numbers});
    dialog.exec();
    const CrossDecision d = dialog.decision();
    switch (d.kind) {
    case CrossDecision::Add:
        // Only Add carries a group, the dialog's current one.
        return {CrossAnswer::Add, d.current};
    case CrossDecision::New:
        return {CrossAnswer::New, {}};
    case CrossDecision::Skip:
        return {CrossAnswer::Skip, {}};
    case CrossDecision::Abort:
        break;
    }
    // Abort returns a default-constructed CrossAnswer.
    return {};
}
