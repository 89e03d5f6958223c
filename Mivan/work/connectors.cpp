#include "work/connectors.h"

#include "app/skeletondate.h"

#include <cmath>

#include "monitor/devserverrows.h"

#include <QVariantList>

namespace mivel::work {

QVariantMap connectorsMap(const ConnectorsInput &input, const QLocale &locale)
{
    const auto saved = [&](const QString &id) { return input.signIn ? input.signIn(id) : std::nullopt; };
    const auto throughCli = [&](const ConnectorService &service) {
        return service.id == QLatin1String("github") && input.ghSignedIn;
    };
    QVariantList services;
    int connected = 0;
    const ConnectorService *picked = nullptr;
    for (const ConnectorService &service : input.services) {
        const std::optional<ConnectorSignIn> signIn = saved(service.id);
        const bool linked = throughCli(service) || (signIn && signIn->isConnected());
        connected += linked ? 1 : 0;
        if (!picked && service.id == input.picked)
            picked = &service;
        services << QVariantMap{{QStringLiteral("id"), service.id},
                                {QStringLiteral("name"), service.name},
                                {QStringLiteral("tint"), service.tint},
                                {QStringLiteral("symbol"), service.symbol},
                                {QStringLiteral("linked"), linked},
                                {QStringLiteral("veryDark"), isVeryDarkHex(service.tint)},
                                {QStringLiteral("about"), service.about},
                                {QStringLiteral("picked"), service.id == input.picked}};
    }
    QVariantMap out{{QStringLiteral("count"), QString::number(connected) + QStringLiteral(" of ") +
                                                  QString::number(input.services.size()) + QStringLiteral(" connected · click one")},
                    {QStringLiteral("services"), services}};
    if (!picked) {
        out.insert(QStringLiteral("card"), QVariantMap());
        return out;
    }
    const ConnectorService &service = *picked;
    const std::optional<ConnectorSignIn> signIn = saved(service.id);
    const bool cli = throughCli(service);
    const bool isConnected = signIn && signIn->isConnected();
    QString state;
    QString tone;
    QString note;
    if (cli) {
        state = QStringLiteral("Through the GitHub CLI");
        tone = QStringLiteral("green");
        note = QStringLiteral("Read-only: your pull requests, checks and issues, on the Code tab.");
    } else if (service.unavailable) {
        state = QStringLiteral("Soon");
        tone = QStringLiteral("dim");
        note = *service.unavailable;
    } else if (isConnected) {
        state = QStringLiteral("Connected");
        tone = QStringLiteral("green");
        QStringList parts;
        if (signIn->account && !signIn->account->isEmpty())
            parts << plainName(*signIn->account);
        if (signIn->connected && signIn->connected->isValid())
            parts << QStringLiteral("since ") + formattedDay(signIn->connected->toLocalTime().date(), DayForm::DayMonth, locale);
        note = parts.join(QStringLiteral(" · "));
    } else if (signIn && signIn->expired) {
        state = QStringLiteral("Sign in again");
        tone = QStringLiteral("orange");
    } else {
        state = QStringLiteral("Not connected");
        tone = QStringLiteral("dim");
    }
    const bool hasButton = !cli && !service.unavailable;
    out.insert(QStringLiteral("card"),
               QVariantMap{{QStringLiteral("id"), service.id},
                           {QStringLiteral("name"), service.name},
                           {QStringLiteral("tint"), service.tint},
                           {QStringLiteral("symbol"), service.symbol},
                           {QStringLiteral("state"), state},
                           {QStringLiteral("tone"), tone},
                           {QStringLiteral("about"), service.about},
                           {QStringLiteral("note"), note},
                           {QStringLiteral("problem"), input.problems.value(service.id)},
                           {QStringLiteral("hasButton"), hasButton},
                           {QStringLiteral("connected"), isConnected},
                           {QStringLiteral("button"), input.busy == service.id ? QStringLiteral("Connecting…")
                                                      : isConnected            ? QStringLiteral("Disconnect")
                                                                               : QStringLiteral("Connect")},
                           {QStringLiteral("prominent"), !isConnected},
                           {QStringLiteral("enabled"), input.busy.isEmpty()},
                           {QStringLiteral("tip"), isConnected ? QStringLiteral("Signs Mivel out of ") + service.name
                                                               : QStringLiteral("Signs in to ") + service.name +
                                                                     QStringLiteral(" in your browser — Mivel sees only what it says above")}});
    return out;
}

bool isVeryDarkHex(const QString &tint)
{
    QString digits = tint;
    while (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('#')))
        digits.chop(1);
    bool ok = false;
    const uint value = digits.size() == 6 ? digits.toUInt(&ok, 16) : 0;
    if (!ok)
        return false;
    const double r = (value >> 16) & 0xFF, g = (value >> 8) & 0xFF, b = value & 0xFF;
    return 0.299 * r + 0.587 * g + 0.114 * b < 60;
}

QPointF constellationPoint(int i, int n, double w, double h)
{
    const double a = double(i) / double(n) * 2 * M_PI - M_PI / 2;
    return {w / 2 + (w / 2 - 70) * std::cos(a), h / 2 + (h / 2 - 40) * std::sin(a)};
}

} // namespace mivel::work
