#include "home/views/hometext.h"

#include <QRegularExpression>

namespace mivel {

std::expected<std::optional<QString>, QString> matterPairingCode(const QString &typed)
{
    if (typed.isEmpty())
        return std::optional<QString>();
    const QString code = typed.trimmed();
    if (code.startsWith(QLatin1String("MT:"))) {
        static const QRegularExpression payload(QStringLiteral("^MT:[0-9A-Z.\\-]{19,}$"));
        if (payload.match(code).hasMatch())
            return std::optional<QString>(code);
    } else {
        QString digits = code;
        digits.remove(u' ').remove(u'-');
        static const QRegularExpression manual(QStringLiteral("^([0-9]{11}|[0-9]{21})$"));
        if (manual.match(digits).hasMatch())
            return std::optional<QString>(digits);
    }
    return std::unexpected(QStringLiteral("That isn't a Matter pairing code: it has 11 or 21 digits, or starts with \"MT:\"."));
}

QString keptWifiName(const QString &typed)
{
    qsizetype from = 0, to = typed.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(typed[from]))
        ++from;
    while (to > from && blank(typed[to - 1]))
        --to;
    return typed.mid(from, to - from);
}

} // namespace mivel
