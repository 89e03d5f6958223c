#include "platform/desktopnotifications.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

#include <set>
#include <string>

namespace mivel {

namespace {

const QString kLabRequestHead = QStringLiteral("Add the blood test results in ");
const QString kLabRequestTail = QStringLiteral(" to my health dashboard (import_lab_report), then tell me in two lines what "
                                               "stands out compared with before.");

// Kept for the life of the program, as a written-in prompt is: a prompt only refers to its text.
std::string_view keep(const QString &request)
{
    static QMutex lock;
    static std::set<std::string> kept;
    const QMutexLocker hold(&lock);
    return std::string_view(*kept.insert(request.toStdString()).first);
}

struct TripForm {
    NoticePrompt::TripAsk ask;
    QString head;
    QString tail;
};

const QList<TripForm> &tripForms()
{
    using Ask = NoticePrompt::TripAsk;
    static const QList<TripForm> forms{
        {Ask::CheckIn, QStringLiteral("Open the check-in page for "), QStringLiteral(".")},
        {Ask::EntryRules, QStringLiteral("What are the entry rules for "), QStringLiteral(" for my passport?")},
        {Ask::Authorisation, QStringLiteral("How do I get the travel authorisation for "),
         QStringLiteral(", and how long does it take?")},
        {Ask::Visa, QStringLiteral("How do I get the visa for "), QStringLiteral(", and how long does it take?")},
        {Ask::Packing, QStringLiteral("Show my packing list for "), QStringLiteral(".")},
    };
    return forms;
}

bool safeTripPhrase(const QString &phrase)
{
    if (phrase.isEmpty() || phrase.size() > 80 || phrase.trimmed() != phrase)
        return false;
    // Place names as they are written: letters and their marks, digits, spaces and the
    // punctuation of names ("St. John's", "Trinidad & Tobago", "Côte d’Ivoire", "Baden-Baden").
    for (const QChar c : phrase)
        if (!c.isLetterOrNumber() && !c.isMark() && c != u' ' && c != u'.' && c != u',' && c != u'\'' && c != u'('
            && c != u')' && c != u'-' && c != u'&' && c != u'\u2019')
            return false;
    return true;
}

} // namespace

std::optional<NoticePrompt> NoticePrompt::tripRequest(TripAsk ask, const QString &phrase)
{
    if (!safeTripPhrase(phrase))
        return std::nullopt;
    for (const TripForm &form : tripForms())
        if (form.ask == ask)
            return NoticePrompt(keep(form.head + phrase + form.tail));
    return std::nullopt;
}

std::optional<NoticePrompt> NoticePrompt::tripRequestOf(const QString &text)
{
    for (const TripForm &form : tripForms()) {
        if (text.size() <= form.head.size() + form.tail.size() || !text.startsWith(form.head) || !text.endsWith(form.tail))
            continue;
        const QString phrase = text.mid(form.head.size(), text.size() - form.head.size() - form.tail.size());
        if (std::optional<NoticePrompt> request = tripRequest(form.ask, phrase); request && request->text() == text)
            return request;
    }
    return std::nullopt;
}

namespace {

const QString kRenewalHead = QStringLiteral("My ");
const QString kRenewalTail = QStringLiteral(". Help me renew it: what do I need, and where do I book it?");

const QStringList &renewalKinds()
{
    static const QStringList kinds{QStringLiteral("passport"),  QStringLiteral("id card"),
                                   QStringLiteral("driving licence"), QStringLiteral("residence permit"),
                                   QStringLiteral("visa"),      QStringLiteral("insurance"),
                                   QStringLiteral("warranty"),  QStringLiteral("contract"),
                                   QStringLiteral("car"),       QStringLiteral("document")};
    return kinds;
}

bool safeExpiryLine(const QString &expiry)
{
    if (expiry.size() > 48 || !expiry.startsWith(QLatin1String("expire")) || expiry.trimmed() != expiry)
        return false;
    for (const QChar c : expiry)
        if (!c.isLetterOrNumber() && c != u' ' && c != QChar(0x00B7) && c != u',' && c != u'.' && c != u'/'
            && c != u'-' && c != QChar(0x00A0) && c != QChar(0x202F))
            return false;
    return true;
}

} // namespace

std::optional<NoticePrompt> NoticePrompt::renewalRequest(const QString &kind, const QString &expiry)
{
    if (!renewalKinds().contains(kind) || !safeExpiryLine(expiry))
        return std::nullopt;
    return NoticePrompt(keep(kRenewalHead + kind + QLatin1Char(' ') + expiry + kRenewalTail));
}

std::optional<NoticePrompt> NoticePrompt::renewalRequestOf(const QString &text)
{
    if (!text.startsWith(kRenewalHead) || !text.endsWith(kRenewalTail))
        return std::nullopt;
    const QString middle = text.mid(kRenewalHead.size(), text.size() - kRenewalHead.size() - kRenewalTail.size());
    for (const QString &kind : renewalKinds()) {
        if (!middle.startsWith(kind + QLatin1Char(' ')))
            continue;
        if (std::optional<NoticePrompt> request = renewalRequest(kind, middle.mid(kind.size() + 1));
            request && request->text() == text)
            return request;
    }
    return std::nullopt;
}

std::optional<NoticePrompt> NoticePrompt::labReportRequest(const QString &inboxLink)
{
    static const QRegularExpression name(QStringLiteral(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}(\\.[A-Za-z0-9]{1,10})?$"));
    const QFileInfo link(inboxLink);
    // An absolute path of this computer's file system; QFileInfo calls a Qt resource (":/...")
    // absolute too, and the assistant would be sent to a file that isn't on disk.
    if (!inboxLink.startsWith(QLatin1Char('/')) || inboxLink.contains(QLatin1String("/../"))
        || inboxLink.contains(QLatin1Char('\n')) || link.dir().dirName() != QLatin1String("lab-inbox")
        || !name.match(link.fileName()).hasMatch())
        return std::nullopt;
    return NoticePrompt(keep(kLabRequestHead + inboxLink + kLabRequestTail));
}

std::optional<NoticePrompt> NoticePrompt::labReportRequestOf(const QString &text)
{
    if (text.size() <= kLabRequestHead.size() + kLabRequestTail.size() || !text.startsWith(kLabRequestHead)
        || !text.endsWith(kLabRequestTail))
        return std::nullopt;
    const QString link = text.mid(kLabRequestHead.size(), text.size() - kLabRequestHead.size() - kLabRequestTail.size());
    std::optional<NoticePrompt> request = labReportRequest(link);
    if (!request || request->text() != text)
        return std::nullopt;
    return request;
}

NoticePrompt NoticePrompt::meetingBriefRoute(quint32 number)
{
    return NoticePrompt(keep(QStringLiteral("mivel:meeting-brief-") + QString::number(number)));
}

} // namespace mivel
