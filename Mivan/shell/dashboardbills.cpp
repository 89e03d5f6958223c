#include "shell/dashboardbills.h"

#include "app/settingsstore.h"
#include "life/lifefeature.h"
#include "money/bills.h"
#include "money/moneywatch.h"

#include <cmath>

namespace mivel {

PaletteBills paletteBillsOf(Bills &bills, SettingsStore &settings, std::function<QDateTime()> clock)
{
    if (!clock)
        clock = [] { return QDateTime::currentDateTime(); };
    PaletteBills palette;
    palette.dueSoon = [store = &bills, settings = &settings, clock] {
        QList<PaletteBill> due;
        if (!isLifeFeatureOn(*settings, LifeFeature::Bills))
            return due;
        const HomeRegion home = homeRegion(*settings);
        for (const Bill &bill : store->dueSoon(7, clock())) {
            QString amount;
            if (bill.amount && std::isfinite(*bill.amount)) {
                const QString currency = bill.currency ? bill.currency->trimmed() : QString();
                amount = moneyString(*bill.amount, currency.isEmpty() ? home.homeCurrency() : currency, home.region);
            }
            due << PaletteBill{bill.id.toString(QUuid::WithoutBraces), bill.payee, amount};
        }
        return due;
    };
    palette.markPaid = [store = &bills, clock](const QString &id) -> std::expected<PaletteBillWork, QString> {
        const QUuid uuid = QUuid::fromString(id);
        if (uuid.isNull())
            return std::unexpected(QStringLiteral("That bill isn't in your bills any more."));
        const std::expected<BillPaidChange, QString> marked = store->markPaid(uuid, clock());
        if (!marked)
            return std::unexpected(marked.error());
        return PaletteBillWork{[store, change = *marked] { return store->undoPaid(change); }};
    };
    return palette;
}

} // namespace mivel
