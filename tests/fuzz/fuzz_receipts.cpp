// fuzz-sources: mail/mailsensefinding.cpp mail/mailsensecheck.cpp mail/mailsense.cpp mail/understanding/findingsjson.cpp app/jsoncodec.cpp app/wallclock.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=16384
//
// libFuzzer target for the receipt, payment and booking readers: what the user's AI answers
// about a mail or a receipt's text (its findings, JSON), then the check of each reading against
// the mail it came from. The input is the answer, a zero byte, then the mail's text. A reading
// keeps its kind, an amount that survives the check is finite and written in the mail, and the
// readings stored and read back are the same readings.
#include "mail/mailitem.h"
#include "mail/mailsense.h"
#include "mail/understanding/findingsjson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QByteArray answer = zero < 0 ? input : input.left(zero);
    static const QList<QUuid> bills{QUuid::fromString(u"{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"),
                                    QUuid::fromString(u"{2b4e28ba-2fa1-11d2-883f-0016d3cca427}")};
    static const QList<QUuid> payments{QUuid::fromString(u"{3b4e28ba-2fa1-11d2-883f-0016d3cca427}")};
    static const QTimeZone zone("Europe/Rome");
    static const QDateTime now(QDate(2024, 6, 15), QTime(10, 0), Qt::UTC);
    MailItem mail;
    mail.subject = QStringLiteral("Your receipt");
    mail.body = zero < 0 ? QString() : QString::fromUtf8(input.mid(zero + 1));
    mail.header.received = now;

    const QJsonDocument doc = QJsonDocument::fromJson(answer);
    const QJsonArray findings = doc.isArray() ? doc.array() : doc.object().value(u"findings").toArray();
    QList<MailSense::Reading> kept;
    for (const QJsonValue &finding : findings) {
        const auto reading = MailSense::parseFinding(finding.toObject(), bills, payments, now);
        if (!reading)
            continue;
        if (reading->amount && !std::isfinite(*reading->amount))
            std::abort();
        const MailSense::Reading checked = MailSense::check(*reading, mail, zone);
        if (checked.kind != reading->kind)
            std::abort();
        if (checked.amount && (!std::isfinite(*checked.amount) || !MailSense::amountAppears(*checked.amount, mail.body + u'\n' + mail.subject)))
            std::abort();
        kept.append(checked);
    }
    if (!kept.isEmpty()) {
        const auto stored = json::encode(kept);
        if (!stored)
            std::abort();
        const auto back = findings::decodeFindings(*stored);
        if (!back || *back != kept)
            std::abort();
    }
    return 0;
}
