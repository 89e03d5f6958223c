#include "mail/senderdomain.h"

#include <QStringList>

#include <libpsl.h>

namespace mivel {

namespace {

const psl_ctx_t *suffixList()
{
    // The system's list when it is installed, else the one built into libpsl. Made once; reading
    // it is safe from any thread.
    static const psl_ctx_t *const list = [] {
        const psl_ctx_t *latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

QString trimmed(QString text, const QString &characters)
{
    qsizetype start = 0, end = text.size();
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString senderDomain(const QString &sender)
{
    QString address = sender;
    if (const qsizetype open = address.lastIndexOf(u'<'); open >= 0)
        address = address.mid(open + 1);
    address = trimmed(address, QStringLiteral("<> \t\""));
    if (const qsizetype at = address.lastIndexOf(u'@'); at >= 0)
        address = address.mid(at + 1);
    // What is left of a written address ("a@ \"x.com", "a@b.>x.com") is no host name: it has no
    // domain, so nothing is ever verified or matched by one.
    for (const QChar c : std::as_const(address))
        if (c == u'<' || c == u'>' || c == u'"' || c.isSpace())
            return {};
    const QString host = address.toLower();
    const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
    if (labels.size() < 2)
        return host;
    const QByteArray name = labels.join(u'.').toUtf8();
    const psl_ctx_t *list = suffixList();
    const char *registrable = list ? psl_registrable_domain(list, name.constData()) : nullptr;
    if (!registrable)
        return QString::fromUtf8(name);
    return QString::fromUtf8(registrable);
}

} // namespace mivel
