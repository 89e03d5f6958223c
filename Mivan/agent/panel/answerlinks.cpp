#include "agent/panel/answerlinks.h"

#include "ui/linkopener.h"

#include <QUrl>

namespace mivel {

bool AnswerLinks::allowed(const QString &link)
{
    const QString text = link.trimmed();
    if (text.startsWith(u'/') || text.startsWith(u'~'))
        return true;
    const QString scheme = QUrl(text).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
        || scheme == QLatin1String("file");
}

std::expected<void, QString> AnswerLinks::open(const QString &link, LinkOpener &opener)
{
    if (!allowed(link))
        return std::unexpected(QStringLiteral("Mivel opens only web pages, mail addresses and files from answers."));
    return opener.open(link.trimmed());
}

} // namespace mivel
