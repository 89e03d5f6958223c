#include "phone/requests/payments.h"

#include "money/moneystore.h"
#include "money/moneytext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace mivel::phone {

QString paymentRef(const QUuid &request)
{
    return QStringLiteral("phone:") + Identifier(request).text();
}

std::optional<Expense> paymentExpense(const LogEntry &entry, const QString &ref, const HomeRegion &home,
                                      const MoneyLookups &lookups)
{
    if (!std::isfinite(entry.value) || !(entry.value > 0) || !(entry.value < kLargestPayment))
        return std::nullopt;
    if (!entry.note)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument note = QJsonDocument::fromJson(entry.note->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !note.isObject())
        return std::nullopt;
    const QJsonObject fields = note.object();
    const QJsonValue merchantValue = fields.value(QLatin1String("merchant"));
    if (!merchantValue.isString())
        return std::nullopt;
    const QString merchant = merchantValue.toString().trimmed();
    // A name that cleans to nothing (only marks and spaces) names no merchant.
    const QString name = merchantName(merchant);
    if (name.trimmed().isEmpty())
        return std::nullopt;
    const QJsonValue currencyValue = fields.value(QLatin1String("currency"));
    const QString currencyText = currencyValue.isString() ? currencyValue.toString().trimmed() : QString();
    QString currency;
    if (currencyText.isEmpty())
        currency = home.homeCurrency();
    else if (const std::optional<QString> code = currencyCode(currencyText, home.region))
        currency = *code;
    else
        return std::nullopt;
    const QDateTime date = entry.date.toDateTime();
    if (!date.isValid())
        return std::nullopt;

    Expense e;
    e.date = date;
    e.merchant = merchant; // as the phone sent it
    e.amount = -entry.value;
    e.currency = currency;
    e.category = guessCategory(merchant, lookups);
    e.source = QStringLiteral("Apple Pay");
    if (const QJsonValue card = fields.value(QLatin1String("card")); card.isString() && !card.toString().trimmed().isEmpty())
        *e.source += QStringLiteral(" · ") + card.toString().trimmed();
    e.ref = ref;
    return e;
}

std::expected<PaymentOutcome, QString> bookPayment(MoneyStore &ledger, const QUuid &request, const LogEntry &entry,
                                                   const HomeRegion &home, const QDateTime &now)
{
    std::optional<Expense> expense = paymentExpense(entry, paymentRef(request), home, ledger.lookups());
    if (!expense)
        return std::unexpected(QStringLiteral("That payment couldn't be read."));
    if (now.isValid() && expense->date > now)
        expense->date = now.toUTC();
    const std::expected<int, QString> added = ledger.add({*expense});
    if (!added)
        return std::unexpected(QStringLiteral("That payment couldn't be saved: ") + added.error());
    return PaymentOutcome{*added > 0};
}

} // namespace mivel::phone
