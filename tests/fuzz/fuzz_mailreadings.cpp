// fuzz-sources: mail/understanding/readingprompt.cpp mail/mailsense.cpp mail/mailsensefinding.cpp mail/senderdomain.cpp mail/mailheader.cpp app/graphemes.cpp app/wallclock.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core libpsl icu-uc icu-i18n
// fuzz-options: -max_len=16384
//
// libFuzzer target over the mailbox reader's exchange with the user's AI: the AI's answer (JSON
// somewhere in prose), and the prompt built from a mail whose sender, subject and body are the
// input. The first byte picks which and the batch size. Every parsed mail number lies in the
// batch; every reading has one of the sixteen kinds, a summary of 3 characters or more, an
// amount inside (0, 1,000,000), at most three items and only bills and payments it was given.
// Whatever the mail says, the prompt keeps its structure: one "Email n" and one "Subject: "
// line per mail, the quoted text opened and closed once per mail, and no mail says it was
// written by the person unless it was.
#include "mail/understanding/readingprompt.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace mivel;

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'741'176'000, QTimeZone::utc());

void checkAnswer(const QString &answer, int count)
{
    MailSense::OpenBill bill;
    bill.id = QUuid::fromString(QStringLiteral("{11111111-1111-1111-1111-111111111111}"));
    bill.payee = QStringLiteral("Acme");
    KnownPayment payment{QUuid::fromString(QStringLiteral("{22222222-2222-2222-2222-222222222222}")),
                         QStringLiteral("Shop"), -12.5, QStringLiteral("EUR"), kNow};
    const auto readings = parseReadings(answer, count, {bill}, {payment}, kNow);
    if (!readings)
        return;
    if (readings->isEmpty())
        std::abort();
    for (auto it = readings->begin(); it != readings->end(); ++it) {
        if (it.key() < 1 || it.key() > count)
            std::abort();
        for (const MailSense::Reading &r : it.value()) {
            if (!MailSense::kinds().contains(r.kind) || r.summary.size() < 3)
                std::abort();
            if (r.amount && !(*r.amount > 0 && *r.amount < 1'000'000))
                std::abort();
            if (r.items && r.items->size() > 3)
                std::abort();
            if (r.paysBill && QUuid::fromString(*r.paysBill) != bill.id)
                std::abort();
            if (r.sameExpense && QUuid::fromString(*r.sameExpense) != payment.id)
                std::abort();
        }
    }
}

// The lines outside each mail's quoted text that begin with `start`.
qsizetype linesStarting(const QString &prompt, QLatin1String start)
{
    qsizetype n = 0;
    bool quoted = false;
    for (const QString &line : prompt.split(u'\n')) {
        if (!quoted && line.startsWith(start))
            ++n;
        if (!quoted && line.startsWith(u'\u00AB'))
            quoted = true;
        if (quoted && line.endsWith(u'\u00BB'))
            quoted = false;
    }
    return n;
}

void checkPrompt(const QString &input, int count)
{
    // The input's three parts, split at the first two NUL characters: sender, subject, body.
    const QStringList parts = input.split(QChar(0));
    QList<MailItem> mails;
    for (int i = 0; i < count; ++i) {
        MailItem mail;
        mail.header.ref = MailHeader::Local{7, i};
        mail.header.sender = parts.value(0);
        mail.header.received = kNow;
        mail.subject = parts.value(1);
        mail.body = parts.mid(2).join(u' ');
        if (i % 2)
            mail.forwardedFrom = parts.value(1);
        mails << mail;
    }
    MailSense::OpenBill bill;
    bill.id = QUuid::createUuid();
    bill.payee = parts.value(0);
    bill.ref = parts.value(1);
    const QString prompt = readingPrompt(mails, {}, {parts.value(1)}, {bill},
                                         {KnownPayment{QUuid::createUuid(), parts.value(0), -1, parts.value(1), kNow}},
                                         QTimeZone::utc());
    if (linesStarting(prompt, QLatin1String("Email ")) != count
        || linesStarting(prompt, QLatin1String("Subject: ")) != count
        || linesStarting(prompt, QLatin1String("Written by the person themselves.")) != 0)
        std::abort();
    // The rules name « and » once; each mail opens and closes its text once.
    if (prompt.count(u'\u00AB') != count + 1 || prompt.count(u'\u00BB') != count + 1)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const int count = 1 + (data[0] >> 1) % 5;
    if (data[0] & 1)
        checkPrompt(text, count);
    else
        checkAnswer(text, count);
    return 0;
}
