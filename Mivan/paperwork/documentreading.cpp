#include "paperwork/documentreading.h"

#include "app/hashing.h"
#include "app/regions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QFileInfo>
#include <QSet>

#include <vector>

namespace mivel {
namespace {

using Kind = LifeDocument::Kind;

// Put in front of every digest's parts; stored digests are compared with new ones, so it never changes.
constexpr auto kDigestWord = "mivel";

QString trimBlanks(const QString &s)
{
    qsizetype start = 0, end = s.size();
    while (start < end && (s.at(start) == QLatin1Char(' ') || s.at(start) == QLatin1Char('\t')))
        ++start;
    while (end > start && (s.at(end - 1) == QLatin1Char(' ') || s.at(end - 1) == QLatin1Char('\t')))
        --end;
    return s.mid(start, end - start);
}

QString capitalisedWords(const QString &text)
{
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &w : words)
        w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

bool hasLetter(const QString &w)
{
    return std::any_of(w.cbegin(), w.cend(), [](QChar c) { return c.isLetter(); });
}

QList<uint> codePoints(const QString &s)
{
    QList<uint> out;
    for (char32_t c : s.toUcs4())
        out << c;
    return out;
}

} // namespace

const QStringList &fileNameNoise()
{
    static const QStringList words{"scan",  "copy",     "copia",  "final", "pdf",   "img",   "image",
                                   "foto",  "photo",    "scansione", "page", "pagina", "front", "back",
                                   "fronte", "retro",   "document", "documento", "my", "mio", "mia"};
    return words;
}

const QStringList &kindWords(Kind kind)
{
    static const QHash<Kind, QStringList> words{
        {Kind::Passport,
         {"passport", "passaporto", "passeport", "pasaporte", "passaporte", "reisepass", "paspoort", "paszport",
          "cestovni pas", "pasaport", "utlevel", u"διαβατηριο"_qs, u"паспорт"_qs, u"جواز السفر"_qs, u"جواز سفر"_qs,
          u"جواز"_qs, u"护照"_qs, u"旅券"_qs, u"パスポート"_qs, u"여권"_qs, u"पासपोर्ट"_qs}},
        {Kind::IdCard,
         {"identity card", "id card", "national id", "carta d'identita", "carta di identita", "carte d'identite",
          "carte nationale d'identite", "documento nacional de identidad", "documento de identidad",
          "personalausweis", "cartao de cidadao", "bilhete de identidade", "identiteitskaart", "identiteitsbewijs",
          "dowod osobisty", "obcansky prukaz", "kimlik karti", u"удостоверение личности"_qs, u"بطاقة الهوية"_qs,
          u"بطاقة الرقم القومي"_qs, u"الرقم القومي"_qs, u"身份证"_qs, u"身分証明書"_qs, u"マイナンバーカード"_qs,
          u"주민등록증"_qs}},
        {Kind::DrivingLicence,
         {"driving licence", "driving license", "driver's license", "driver license", "drivers license",
          "patente di guida", "patente", "permis de conduire", "permiso de conducir", "licencia de conducir",
          "carne de conducir", "fuhrerschein", "carta de conducao", "carteira de motorista",
          "carteira nacional de habilitacao", "rijbewijs", "prawo jazdy", "ridicsky prukaz",
          u"водительское удостоверение"_qs, "surucu belgesi", "ehliyet", u"رخصة القيادة"_qs, u"رخصة قيادة"_qs,
          u"驾驶证"_qs, u"運転免許証"_qs, u"운전면허증"_qs}},
        {Kind::ResidencePermit,
         {"permesso di soggiorno", "residence permit", "titre de sejour", "carte de sejour", "permiso de residencia",
          "tarjeta de residencia", "aufenthaltstitel", "aufenthaltserlaubnis", "autorizacao de residencia",
          "titulo de residencia", "verblijfsvergunning", "karta pobytu", u"вид на жительство"_qs, "ikamet izni",
          u"تصريح إقامة"_qs, u"إقامة"_qs, u"居留许可"_qs, u"在留カード"_qs}},
        {Kind::Visa, {"visa", "visto", "visado", "visum", u"виза"_qs, u"تأشيرة"_qs, u"签证"_qs, u"査証"_qs, u"ビザ"_qs}},
        {Kind::Insurance,
         {"insurance", "polizza", "assicurazione", "assurance", "policy", "seguro", "poliza", "versicherung",
          "verzekering", "ubezpieczenie", "sigorta", u"страховка"_qs, u"страхование"_qs, u"تأمين"_qs, u"保险"_qs,
          u"保険"_qs}},
        {Kind::Warranty,
         {"warranty", "garanzia", "garantie", "guarantee", "garantia", "gewahrleistung", u"гарантия"_qs, u"保修"_qs,
          u"保証書"_qs}},
        {Kind::Contract,
         {"contract", "contratto", "lease", "locazione", "agreement", "contrat", "contrato", "vertrag",
          "overeenkomst", "umowa", "sozlesme", u"договор"_qs, u"عقد إيجار"_qs, u"合同"_qs, u"契約書"_qs}},
        {Kind::Vehicle,
         {"revisione", "bollo auto", "vehicle registration", "libretto di circolazione", "mot test", "carte grise",
          "controle technique", "permiso de circulacion", "fahrzeugschein", "zulassungsbescheinigung",
          "hauptuntersuchung", "kentekenbewijs", "dowod rejestracyjny", u"araç ruhsatı"_qs, u"车辆行驶证"_qs,
          u"車検証"_qs}},
        {Kind::Other, {}},
    };
    return *words.find(kind);
}

QString foldedText(const QString &text)
{
    QString out;
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const QChar::Category cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || cat == QChar::Mark_SpacingCombining)
            continue;
        if (c == QChar(0x00A0) || c == QChar(0x202F))
            c = QLatin1Char(' ');
        else if (c == QChar(0x2019))
            c = QLatin1Char('\'');
        out += c;
    }
    // NFKD already turns U+00A0 into a space; the dotless i and ß keep their own folding.
    return trimBlanks(out.toCaseFolded()).toLower();
}

int editDistance(const QString &a, const QString &b)
{
    const QList<uint> s = codePoints(a), t = codePoints(b);
    std::vector<int> row(t.size() + 1);
    for (qsizetype j = 0; j <= t.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= s.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= t.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (s[i - 1] == t[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[t.size()];
}

QString documentTitle(Kind kind, const QString &name, const std::optional<QString> &holder)
{
    const QString kindTitle = LifeDocument::kindTitle(kind);
    if (holder) {
        const QString h = trimBlanks(*holder);
        if (!h.isEmpty())
            return kindTitle + QStringLiteral(" \u00B7 ") + capitalisedWords(h);
    }
    QString spaced = name;
    spaced.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    static const QSet<QString> noise(fileNameNoise().cbegin(), fileNameNoise().cend());
    QStringList words;
    for (const QString &w : spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (hasLetter(w) && !noise.contains(w.toLower()))
            words << w;

    switch (kind) {
    case Kind::Insurance:
    case Kind::Warranty:
    case Kind::Contract:
    case Kind::Vehicle:
    case Kind::Other: {
        const QString joined = words.join(QLatin1Char(' '));
        if (joined.size() >= 4 && !kindWords(kind).contains(joined.toLower()))
            return joined.left(1).toUpper() + joined.mid(1);
        return kindTitle;
    }
    default:
        break;
    }
    QStringList folded;
    for (const QString &k : kindWords(kind))
        folded << foldedText(k);
    QStringList left;
    for (const QString &w : std::as_const(words)) {
        const QString f = foldedText(w);
        bool namesKind = false;
        for (const QString &k : std::as_const(folded)) {
            if (f == k || (codePoints(f).size() >= 6 && codePoints(k).size() >= 6 && !k.contains(QLatin1Char(' '))
                           && editDistance(k, f) < 3)) {
                namesKind = true;
                break;
            }
        }
        if (!namesKind)
            left << w;
    }
    const QString rest = left.join(QLatin1Char(' '));
    if (rest.size() >= 3)
        return kindTitle + QStringLiteral(" \u00B7 ") + capitalisedWords(rest);
    return kindTitle;
}

namespace {

QMutex g_keyLock;
QByteArray g_key;

} // namespace

void setDocumentDigestKey(const QByteArray &key)
{
    QMutexLocker locker(&g_keyLock);
    g_key = key;
}

QByteArray documentDigestKey()
{
    QMutexLocker locker(&g_keyLock);
    return g_key;
}

std::optional<QString> keyedFingerprint(const QByteArray &key, const QStringList &parts)
{
    if (key.isEmpty())
        return std::nullopt;
    QStringList all{QString::fromLatin1(kDigestWord)};
    all << parts;
    const QByteArray mac = QMessageAuthenticationCode::hash(all.join(QLatin1Char('|')).toUtf8(), key, QCryptographicHash::Sha256);
    return QString::fromLatin1(kKeyedDigestMark) + hexString(mac).left(24);
}

std::optional<QString> makeFingerprint(const QStringList &parts)
{
    return keyedFingerprint(documentDigestKey(), parts);
}

bool isKeyedDigest(const std::optional<QString> &digest)
{
    return digest && digest->startsWith(QLatin1String(kKeyedDigestMark));
}

std::optional<QString> contentFingerprint(const QString &path)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const qint64 size = info.size();
    if (size < 0 || size >= kLargestDigestedFile)
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (size == 0)
        return hexString(sha256({})).left(24);
    if (uchar *mapped = file.map(0, size)) {
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
        const QString digest = hexString(sha256(bytes)).left(24);
        file.unmap(mapped);
        return digest;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() != size)
        return std::nullopt;
    return hexString(sha256(bytes)).left(24);
}

std::optional<QString> passportCountry(const QString &text)
{
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString line = raw;
        line.remove(QLatin1Char(' '));
        line = line.toUpper();
        if (line.size() < 30 || !line.startsWith(QLatin1Char('P')) || line.count(QLatin1Char('<')) < 3)
            continue;
        QString code = line.mid(2, 3);
        code.remove(QLatin1Char('<'));
        if (code == QLatin1String("D"))
            return QStringLiteral("DE");
        if (code.size() == 3 && code.startsWith(QLatin1String("GB")))
            return QStringLiteral("GB");
        if (auto found = alpha2ForAlpha3(code))
            return found;
    }
    return std::nullopt;
}

std::optional<LifeDocument> readDocument(const QString &text, const QString &name, const std::optional<QString> &file)
{
    const std::optional<MRZ> mrz = MRZ::parse(text);
    if (!mrz)
        return std::nullopt;
    const QString holderName = mrz->given + QLatin1Char(' ') + mrz->surname;
    LifeDocument d;
    d.kind = mrz->kind;
    d.title = documentTitle(mrz->kind, name, holderName);
    d.expires = mrz->expires;
    d.file = file;
    d.fingerprint = makeFingerprint({QStringLiteral("document"), LifeDocument::rawValue(mrz->kind), mrz->number});
    d.holder = makeFingerprint({QStringLiteral("holder"), mrz->surname, mrz->given});
    if (mrz->kind == Kind::Passport)
        d.country = mrz->nationality ? mrz->nationality : passportCountry(text);
    if (file)
        d.content = contentFingerprint(*file);
    return d;
}

} // namespace mivel
