#include "paperwork/carriers.h"

#include "mail/senderdomain.h"
#include "money/billkeys.h"

#include <memory>
#include <mutex>

namespace mivel {

namespace {

struct Table {
    QList<Carrier> carriers;
    QList<std::shared_ptr<QRegularExpression>> patterns; // by position
};

const Table &table()
{
    static const Table built = [] {
        auto page = [](const char *host, const char *path) { return QStringLiteral("https://") + QLatin1String(host) + QLatin1String(path); };
        Table t;
        t.carriers = {
            {QStringLiteral("ups"), QStringLiteral("UPS"), {QStringLiteral("ups")}, {QStringLiteral("ups.com")},
             QStringLiteral("\\b1Z[0-9A-Z]{16}\\b"), page("www.ups.com", "/track?tracknum=%@")},
            {QStringLiteral("fedex"), QStringLiteral("FedEx"), {QStringLiteral("fedex")}, {QStringLiteral("fedex.com")},
             QStringLiteral("\\b\\d{12}\\b|\\b\\d{15}\\b"), page("www.fedex.com", "/fedextrack/?trknbr=%@")},
            {QStringLiteral("dhl"), QStringLiteral("DHL"), {QStringLiteral("dhl")},
             {QStringLiteral("dhl.com"), QStringLiteral("dhl.de"), QStringLiteral("dhl.it"), QStringLiteral("dhl.fr"),
              QStringLiteral("dhl.es"), QStringLiteral("dhl.nl"), QStringLiteral("dhl.co.uk"), QStringLiteral("dhlparcel.nl")},
             QStringLiteral("\\bJJD\\d{10,20}\\b|\\bJVGL\\d{8,20}\\b|\\b\\d{10}\\b|\\b\\d{20}\\b"),
             page("www.dhl.com", "/global-en/home/tracking.html?tracking-id=%@")},
            {QStringLiteral("usps"), QStringLiteral("USPS"), {QStringLiteral("usps"), QStringLiteral("postal service")},
             {QStringLiteral("usps.com")}, QStringLiteral("\\b9[2-5]\\d{18,20}\\b|\\b[A-Z]{2}\\d{9}US\\b"),
             page("tools.usps.com", "/go/TrackConfirmAction?tLabels=%@")},
            {QStringLiteral("royalmail"), QStringLiteral("Royal Mail"), {QStringLiteral("royal mail")},
             {QStringLiteral("royalmail.com")}, QStringLiteral("\\b[A-Z]{2}\\d{9}GB\\b"),
             page("www.royalmail.com", "/track-your-item#/tracking-results/%@")},
            {QStringLiteral("poste"), QStringLiteral("Poste Italiane"),
             {QStringLiteral("poste italiane"), QStringLiteral("poste delivery")},
             {QStringLiteral("poste.it"), QStringLiteral("posteitaliane.it")}, QStringLiteral("\\b[A-Z]{2}\\d{9}IT\\b"),
             page("www.poste.it", "/cerca/index.html#/risultati-spedizioni/%@")},
            {QStringLiteral("brt"), QStringLiteral("BRT"), {QStringLiteral("brt"), QStringLiteral("bartolini")},
             {QStringLiteral("brt.it")}, std::nullopt,
             page("vas.brt.it", "/vas/sped_det_show.hsm?referer=sped_numspe_par.htm&Nspediz=%@")},
            {QStringLiteral("gls"), QStringLiteral("GLS"), {QStringLiteral("gls")},
             {QStringLiteral("gls-group.eu"), QStringLiteral("gls-group.com"), QStringLiteral("gls-italy.com"),
              QStringLiteral("gls-pakete.de")},
             std::nullopt, page("gls-group.com", "/track/%@")},
            {QStringLiteral("sda"), QStringLiteral("SDA"), {QStringLiteral("sda express"), QStringLiteral("sda")},
             {QStringLiteral("sda.it")}, std::nullopt,
             page("www.sda.it", "/wps/portal/Servizi_online/dettaglio-spedizione?locale=it&tracing.letteraVettura=%@")},
            {QStringLiteral("colissimo"), QStringLiteral("La Poste / Colissimo"),
             {QStringLiteral("colissimo"), QStringLiteral("la poste")},
             {QStringLiteral("laposte.fr"), QStringLiteral("colissimo.fr")},
             QStringLiteral("\\b\\d[A-Z]\\d{11}\\b|\\b[A-Z]{2}\\d{9}FR\\b"),
             page("www.laposte.fr", "/outils/suivre-vos-envois?code=%@")},
            {QStringLiteral("correos"), QStringLiteral("Correos"), {QStringLiteral("correos")}, {QStringLiteral("correos.es")},
             QStringLiteral("\\bP[A-Z0-9]{15,22}\\b"),
             page("www.correos.es", "/es/es/herramientas/localizador/envios/detalle?tracking-number=%@")},
            {QStringLiteral("dpd"), QStringLiteral("DPD"), {QStringLiteral("dpd")},
             {QStringLiteral("dpd.com"), QStringLiteral("dpd.de"), QStringLiteral("dpd.co.uk"), QStringLiteral("dpd.fr"),
              QStringLiteral("dpd.it"), QStringLiteral("dpd.nl")},
             QStringLiteral("\\b\\d{14}\\b"), page("tracking.dpd.de", "/status/en_US/parcel/%@")},
            {QStringLiteral("postnl"), QStringLiteral("PostNL"), {QStringLiteral("postnl")}, {QStringLiteral("postnl.nl")},
             QStringLiteral("\\b3S[A-Z0-9]{11,13}\\b"), page("postnl.nl", "/tracktrace/?B=%@")},
            {QStringLiteral("ctt"), QStringLiteral("CTT"), {QStringLiteral("ctt")}, {QStringLiteral("ctt.pt")},
             QStringLiteral("\\b[A-Z]{2}\\d{9}PT\\b"),
             page("appserver.ctt.pt", "/feapl_2/app/open/objectSearch/objectSearch.jspx?objects=%@")},
            {QStringLiteral("inpost"), QStringLiteral("InPost"), {QStringLiteral("inpost")},
             {QStringLiteral("inpost.pl"), QStringLiteral("inpost.it"), QStringLiteral("inpost.co.uk"), QStringLiteral("inpost.es")},
             QStringLiteral("\\b\\d{24}\\b"), page("inpost.it", "/trova-il-tuo-pacco?number=%@")},
            {QStringLiteral("amazon"), QStringLiteral("Amazon Logistics"), {QStringLiteral("amazon logistics")}, {},
             QStringLiteral("\\bTBA\\d{9,13}\\b"), QString()},
        };
        for (const Carrier &c : t.carriers)
            t.patterns.append(c.pattern ? std::make_shared<QRegularExpression>(
                                              *c.pattern, QRegularExpression::UseUnicodePropertiesOption)
                                        : nullptr);
        return t;
    }();
    return built;
}

// A carrier word in the text as a whole word; a word joined to a word before it by a hyphen
// ("follow-ups") is part of that word, not the carrier.
bool namesCarrier(const QString &word, const QString &text)
{
    if (word.isEmpty() || text.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from);
        if (at < 0)
            return false;
        from = at + 1;
        const qsizetype end = at + word.size();
        if (word.front().isLetter() && at > 0) {
            const QChar before = text.at(at - 1);
            if (before.isLetterOrNumber())
                continue;
            if (before == u'-' && at > 1 && text.at(at - 2).isLetterOrNumber())
                continue;
        }
        if (word.back().isLetter() && end < text.size()) {
            const QChar after = text.at(end);
            if (after.isLetter())
                continue;
        }
        return true;
    }
}

} // namespace

const QRegularExpression *Carrier::regex() const
{
    const Table &t = table();
    for (qsizetype i = 0; i < t.carriers.size(); ++i)
        if (t.carriers[i].id == id)
            return t.patterns[i].get();
    return nullptr;
}

bool Carrier::fits(const QString &tracking) const
{
    const QRegularExpression *re = regex();
    if (!re)
        return true;
    return re->match(tracking.toUpper()).hasMatch();
}

namespace Carriers {

const QList<Carrier> &all()
{
    return table().carriers;
}

const Carrier *withID(const QString &id)
{
    for (const Carrier &c : all())
        if (c.id == id)
            return &c;
    return nullptr;
}

const Carrier *detect(const QString &sender, const QString &text)
{
    if (!sender.trimmed().isEmpty()) {
        const QString domain = senderDomain(sender);
        for (const Carrier &c : all())
            for (const QString &d : c.domains)
                if (d == domain)
                    return &c;
    }
    for (const Carrier &c : all())
        for (const QString &w : c.words)
            if (namesCarrier(w, text))
                return &c;
    return nullptr;
}

bool isCarrierDomain(const QString &sender)
{
    if (sender.trimmed().isEmpty())
        return false;
    const QString domain = senderDomain(sender);
    for (const Carrier &c : all())
        if (c.domains.contains(domain))
            return true;
    return false;
}

QString encodeTracking(const QString &tracking)
{
    QString out;
    for (const char byte : tracking.toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'))
            out += QChar(b);
        else
            out += QStringLiteral("%%1").arg(int(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

std::optional<QUrl> trackingPage(const Carrier &carrier, const QString &tracking)
{
    if (carrier.url.isEmpty() || tracking.isEmpty() || !carrier.url.contains(QLatin1String("%@")))
        return std::nullopt;
    QString address = carrier.url;
    address.replace(QLatin1String("%@"), encodeTracking(tracking));
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace Carriers

QString foldCarrierName(const QString &text)
{
    return foldText(text);
}

} // namespace mivel
