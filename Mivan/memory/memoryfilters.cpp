#include "memory/memoryfilters.h"

#include "memory/textfold.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <vector>

namespace mivel {
namespace {

const QString kRedacted = QStringLiteral("•••");

QRegularExpression pattern(const QString &text)
{
    return QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
}

// The published token formats, each replaced whole.
const std::vector<QRegularExpression> &secretPatterns()
{
    static const std::vector<QRegularExpression> patterns{
        // PEM private keys (RFC 7468), up to the END line or the end of the text.
        pattern(QStringLiteral("-----BEGIN [A-Z ]*PRIVATE KEY-----[\\s\\S]*?(?:-----END [A-Z ]*PRIVATE KEY-----|\\z)")),
        // OpenAI secret keys: "sk-" (also "sk-proj-...").
        pattern(QStringLiteral("\\bsk-[A-Za-z0-9_\\-]{20,}")),
        // Stripe secret, restricted and publishable keys.
        pattern(QStringLiteral("\\b(?:sk|rk|pk)_(?:live|test)_[A-Za-z0-9]{16,}")),
        // GitHub classic tokens and fine-grained personal access tokens.
        pattern(QStringLiteral("\\b(?:gh[pousr]_[A-Za-z0-9]{30,}|github_pat_[A-Za-z0-9_]{22,})")),
        // Slack tokens.
        pattern(QStringLiteral("\\bxox[abposr]-[A-Za-z0-9\\-]{10,}")),
        // AWS access key ids, long-term and temporary.
        pattern(QStringLiteral("\\b(?:AKIA|ASIA)[A-Z0-9]{16}\\b")),
        // Google API keys.
        pattern(QStringLiteral("\\bAIza[A-Za-z0-9_\\-]{35}")),
        // JSON Web Tokens: "eyJ" is base64url for an opening brace and a double quote.
        pattern(QStringLiteral("\\beyJ[A-Za-z0-9_\\-]{10,}\\.[A-Za-z0-9_\\-]{10,}\\.[A-Za-z0-9_\\-]{10,}")),
    };
    return patterns;
}

const QRegularExpression &keyValuePattern()
{
    static const QRegularExpression re = pattern(QStringLiteral(
        "(?i)\\b(password|passwd|passcode|pwd|secret|api[ _-]?key|apikey|access[ _-]?key|secret[ _-]?key|token|"
        "client[ _-]?secret|private[ _-]?key|pre[ _-]?shared[ _-]?key|psk)(\\s*[:=]\\s*)(\\S+)"));
    return re;
}

// A command-line option naming a secret, its value the next argument: "--password pw",
// "--token abc", "--db-password pw", "--api-key k". "--token-file path" names no secret. A
// mark left by an earlier mask stands for the word it hid: "•••-password" is no option.
const QRegularExpression &optionValuePattern()
{
    static const QRegularExpression re = pattern(QStringLiteral(
        "(?i)((?<![\\w\u2022-])--?(?:[a-z0-9]+[-_])*(?:password|passwd|passphrase|passcode|pass|pwd|token|secret|api[-_]?key|"
        "apikey|access[-_]?key|secret[-_]?key|private[-_]?key)(?:[-_]?(?:key|token))?)(\\s+)(?!-)(\\S+)"));
    return re;
}

// The password of a URL's user information: "https://user:pass@host" keeps the user and host;
// a password holding "@" goes up to the last one before the path.
const QRegularExpression &urlPasswordPattern()
{
    static const QRegularExpression re =
        pattern(QStringLiteral("(?i)(\\b[a-z][a-z0-9+.\\-]*://[^\\s/?#@:]*:)([^\\s/?#]+)(@)"));
    return re;
}

const QRegularExpression &bearerPattern()
{
    static const QRegularExpression re = pattern(QStringLiteral("\\b(Bearer\\s+)([A-Za-z0-9._~+/\\-]{12,}=*)"));
    return re;
}

const QRegularExpression &longRunPattern()
{
    static const QRegularExpression re = pattern(QStringLiteral("(?<![A-Za-z0-9])[A-Za-z0-9+=]{24,}(?![A-Za-z0-9])"));
    return re;
}

struct TitleRule {
    QRegularExpression expression;
    QString replacement;
};

const std::vector<TitleRule> &titlePatterns()
{
    static const std::vector<TitleRule> rules{
        {pattern(QStringLiteral("\\s[-–—]\\s(High memory usage|Memory usage)\\s[-–—]\\s[\\d.,]+\\s?[KMG]B")), {}},
        {pattern(QStringLiteral(
             "\\s[-–—]\\s(Audio playing|Audio muted|Camera or microphone recording|Camera recording|Microphone "
             "recording|Network error|Bluetooth device connected|USB device connected|Sharing this tab|Sharing your "
             "screen|Pinned)\\b")),
         {}},
        {pattern(QStringLiteral(
             "\\s[-–—]\\s(Google Chrome|Chromium|Microsoft Edge|Brave|Vivaldi)(\\s[-–—]\\s[^-–—]{1,40})?$")),
         {}},
        {pattern(QStringLiteral("\\s[-–—]\\s(Mozilla Firefox|Firefox|Opera)$")), {}},
        {pattern(QStringLiteral("^\\(\\d[\\d.,]*\\+?\\)\\s+")), {}},
        {pattern(QStringLiteral("\\s\\(\\d[\\d.,]*\\+?\\)(?=\\s[-–—|:])")), {}},
        {pattern(QStringLiteral("^[●•*]\\s*")), {}},
        {pattern(QStringLiteral("\\s[-–—]\\s(Edited|Modificato|Modifié|Bearbeitet|Editado)$")), {}},
        {pattern(QStringLiteral("\\s{2,}")), QStringLiteral(" ")},
    };
    return rules;
}

} // namespace

bool isHighEntropyToken(const QString &run)
{
    if (run.size() < 24)
        return false;
    int digits = 0;
    bool lower = false;
    bool upper = false;
    QHash<QChar, int> counts;
    for (QChar c : run) {
        if (c.isDigit())
            ++digits;
        else if (c.isLower())
            lower = true;
        else if (c.isUpper())
            upper = true;
        ++counts[c];
    }
    if (digits < 2 || !lower || !upper)
        return false;
    double entropy = 0;
    const double length = double(run.size());
    for (int count : std::as_const(counts)) {
        const double p = count / length;
        entropy -= p * std::log2(p);
    }
    return entropy >= 3.8;
}

QString redactSecrets(const QString &text)
{
    QString out = text;
    for (const QRegularExpression &re : secretPatterns())
        out.replace(re, kRedacted);
    out.replace(urlPasswordPattern(), QStringLiteral("\\1") + kRedacted + QStringLiteral("\\3"));
    out.replace(keyValuePattern(), QStringLiteral("\\1\\2") + kRedacted);
    out.replace(optionValuePattern(), QStringLiteral("\\1\\2") + kRedacted);
    out.replace(bearerPattern(), QStringLiteral("\\1") + kRedacted);

    // From the last match to the first, so the earlier positions stay valid.
    QList<QRegularExpressionMatch> runs;
    auto it = longRunPattern().globalMatch(out);
    while (it.hasNext())
        runs.append(it.next());
    for (auto match = runs.crbegin(); match != runs.crend(); ++match)
        if (isHighEntropyToken(match->captured(0)))
            out.replace(match->capturedStart(0), match->capturedLength(0), kRedacted);
    return out;
}

bool isMostlySecret(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QString redacted = redactSecrets(trimmed);
    // Nothing secret in it: a short copy such as "ok" or "$5" is an ordinary copy.
    if (redacted == trimmed)
        return false;
    const QString withoutMarks = QString(redacted).remove(kRedacted);
    QString rest;
    for (QChar c : withoutMarks)
        if (c.isLetterOrNumber())
            rest.append(c);
    const qsizetype restLength = textfold::graphemeCount(rest);
    if (restLength < 3)
        return true;
    const qsizetype length = textfold::graphemeCount(trimmed);
    return double(restLength) < double(length) / 4.0 && length > 20;
}

const QSet<QString> &concealedClipboardTypes()
{
    static const QSet<QString> types{
        QStringLiteral("org.nspasteboard.ConcealedType"),
        QStringLiteral("org.nspasteboard.TransientType"),
        QStringLiteral("org.nspasteboard.AutoGeneratedType"),
        QStringLiteral("com.agilebits.onepassword"),
        // KeePassXC and other Linux password managers mark their copies for clipboard managers.
        QStringLiteral("x-kde-passwordManagerHint"),
    };
    return types;
}

bool hasConcealedType(const QStringList &formats)
{
    for (const QString &format : formats)
        if (concealedClipboardTypes().contains(format))
            return true;
    return false;
}

QString cleanTitle(const QString &title)
{
    QString out = title;
    for (const TitleRule &rule : titlePatterns())
        out.replace(rule.expression, rule.replacement);
    out = out.trimmed();
    return out.isEmpty() ? title.trimmed() : out;
}

} // namespace mivel
