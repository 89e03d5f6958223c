#include "money/billkeys.h"

#include "mail/senderdomain.h"
#include "money/brands.h"

#include <QSet>

namespace mivel {

namespace {

const QSet<QString> &payeeStopWords()
{
    static const QSet<QString> words = {
        QStringLiteral("spa"),     QStringLiteral("s.p.a."),   QStringLiteral("srl"),     QStringLiteral("s.r.l."),
        QStringLiteral("ltd"),     QStringLiteral("limited"),  QStringLiteral("inc"),     QStringLiteral("llc"),
        QStringLiteral("gmbh"),    QStringLiteral("ag"),       QStringLiteral("sa"),      QStringLiteral("s.a."),
        QStringLiteral("sas"),     QStringLiteral("bv"),       QStringLiteral("nv"),      QStringLiteral("plc"),
        QStringLiteral("the"),     QStringLiteral("servizio"), QStringLiteral("clienti"), QStringLiteral("customer"),
        QStringLiteral("service"), QStringLiteral("team"),     QStringLiteral("billing"), QStringLiteral("bollette"),
        QStringLiteral("fatture"), QStringLiteral("noreply"),  QStringLiteral("no-reply")};
    return words;
}

const QSet<QString> &merchantStopWords()
{
    // "addebito diretto" is listed as a phrase; whole words are compared, so its words stand
    // on their own ("addebito" is listed, "diretto" is not).
    static const QSet<QString> words = {
        QStringLiteral("sepa"),        QStringLiteral("sdd"),      QStringLiteral("dd"),
        QStringLiteral("addebito"),    QStringLiteral("addebito diretto"), QStringLiteral("lastschrift"),
        QStringLiteral("ach"),         QStringLiteral("direct"),   QStringLiteral("debit"),
        QStringLiteral("mandato"),     QStringLiteral("mandate"),  QStringLiteral("rid"),
        QStringLiteral("pagamento"),   QStringLiteral("payment"),  QStringLiteral("bolletta"),
        QStringLiteral("fattura"),     QStringLiteral("rechnung"), QStringLiteral("facture"),
        QStringLiteral("factura"),     QStringLiteral("prelevement"), QStringLiteral("domiciliacion"),
        QStringLiteral("adeudo"),      QStringLiteral("recibo"),   QStringLiteral("incasso"),
        QStringLiteral("ref"),         QStringLiteral("rif"),      QStringLiteral("abbuchung"),
        QStringLiteral("bill"),        QStringLiteral("pos"),      QStringLiteral("carta"),
        QStringLiteral("card")};
    return words;
}

const QStringList &senderNoise()
{
    static const QStringList phrases = {
        QStringLiteral("no-reply"),     QStringLiteral("noreply"),          QStringLiteral("do not reply"),
        QStringLiteral("billing"),      QStringLiteral("bollette"),         QStringLiteral("fatturazione"),
        QStringLiteral("servizio clienti"), QStringLiteral("customer service"), QStringLiteral("notifications")};
    return phrases;
}

bool isBlankNotBreak(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QStringList splitRuns(const QString &text, bool keepDots)
{
    QStringList words;
    QString current;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || (keepDots && c == U'.')) {
            current.append(QString::fromUcs4(&c, 1));
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

bool allDigits(const QString &word)
{
    for (const char32_t c : word.toUcs4())
        if (QChar::category(c) != QChar::Number_DecimalDigit)
            return false;
    return true;
}

QString capitalisedWords(const QString &text)
{
    QString out = text.toLower();
    bool start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isLetterOrNumber()) {
            if (start)
                out[i] = out[i].toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return out;
}

QString trimmedPunctuation(QString text)
{
    auto trimmable = [](QChar c) { return c.isSpace() || c.isPunct(); };
    while (!text.isEmpty() && trimmable(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && trimmable(text.back()))
        text.chop(1);
    return text;
}

} // namespace

QString foldText(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (char32_t c : decomposed.toUcs4()) {
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        if (c == 0x00A0 || c == 0x202F)
            c = U' ';
        else if (c == 0x2019)
            c = U'\'';
        folded.append(QString::fromUcs4(&c, 1));
    }
    folded = folded.normalized(QString::NormalizationForm_C).toCaseFolded();
    qsizetype start = 0, end = folded.size();
    while (start < end && isBlankNotBreak(folded[start]))
        ++start;
    while (end > start && isBlankNotBreak(folded[end - 1]))
        --end;
    return folded.mid(start, end - start).toLower();
}

QStringList splitWords(const QString &text)
{
    return splitRuns(text, false);
}

QStringList splitWordsKeepingDots(const QString &text)
{
    return splitRuns(text, true);
}

bool longWords(const QString &word)
{
    return word.toUcs4().size() > 2;
}

QString payeeKey(const QString &name)
{
    const QString n = foldText(name);
    QStringList kept;
    for (const QString &word : splitWordsKeepingDots(n)) {
        if (payeeStopWords().contains(word) || word.toUcs4().size() == 1)
            continue;
        kept.append(word);
        if (kept.size() == 2)
            break;
    }
    return kept.isEmpty() ? n : kept.join(QLatin1Char(' '));
}

QString merchantKey(const QString &text)
{
    QStringList kept;
    for (const QString &word : splitWords(foldText(text))) {
        if (merchantStopWords().contains(word) || word.toUcs4().size() < 3 || allDigits(word))
            continue;
        kept.append(word);
    }
    return kept.join(QLatin1Char(' '));
}

QString senderDisplayName(const QString &from)
{
    const qsizetype angle = from.indexOf(QLatin1Char('<'));
    if (angle >= 0) {
        QString display = from.left(angle);
        auto trimmable = [](QChar c) { return c.isSpace() || c == QLatin1Char('"'); };
        while (!display.isEmpty() && trimmable(display.front()))
            display.remove(0, 1);
        while (!display.isEmpty() && trimmable(display.back()))
            display.chop(1);
        if (!display.isEmpty())
            return display;
    }
    const qsizetype at = from.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return {};
    QString domain = from.mid(at + 1);
    domain = domain.left(domain.indexOf(QLatin1Char('.')) < 0 ? domain.size() : domain.indexOf(QLatin1Char('.')));
    domain.remove(QLatin1Char('>'));
    domain = domain.trimmed();
    if (domain.isEmpty())
        return {};
    return domain.left(1).toUpper() + domain.mid(1);
}

QString senderName(const QString &sender)
{
    QString name = senderDisplayName(sender);
    for (const QString &phrase : senderNoise())
        name.remove(phrase, Qt::CaseInsensitive);
    name = trimmedPunctuation(name);
    if (!name.isEmpty() && !name.contains(QLatin1Char('@')))
        return name;
    const QString domain = senderDomain(sender);
    if (domain.isEmpty())
        return {};
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    return capitalisedWords(dot < 0 ? domain : domain.left(dot));
}

QString payeeIdentity(const QString &payee)
{
    if (const std::optional<Brand> brand = Brand::match(payee))
        return brand->id;
    return payeeKey(payee);
}

} // namespace mivel
