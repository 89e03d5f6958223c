#include "life/liferouting.h"

#include "life/lifefeature.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

namespace mivel {

namespace {

struct PartText {
    LifePart part;
    const char *raw;
    const char *title;
};

constexpr PartText kParts[] = {
    {LifePart::Money, "money", "Money"},       {LifePart::Payments, "payments", "Payments"},
    {LifePart::Subscriptions, "subscriptions", "Subscriptions"}, {LifePart::Bills, "bills", "Bills"},
    {LifePart::Orders, "orders", "Orders"},    {LifePart::Records, "records", "Documents"},
};

const QStringList &statementExtensions()
{
    static const QStringList list{"csv", "ofx", "qif", "qfx", "xls", "xlsx", "numbers"};
    return list;
}

const QStringList &statementWords()
{
    static const QStringList list{QStringLiteral("statement"), QStringLiteral("estratto"), QStringLiteral("relevé"),
                                  QStringLiteral("releve"),    QStringLiteral("receipt"),  QStringLiteral("ricevuta"),
                                  QStringLiteral("scontrino"), QStringLiteral("invoice"),  QStringLiteral("fattura"),
                                  QStringLiteral("facture"),   QStringLiteral("bill"),     QStringLiteral("bank"),
                                  QStringLiteral("conto")};
    return list;
}

// The document words of every kind, in kind order. A word written with spaces around it is
// matched only as a whole word: "lease" stands inside "release" and "please", "visa" inside
// "improvisation".
const QStringList &documentWords()
{
    static const QStringList list = [] {
        const char16_t *const words[] = {
            // passport
            u"passport", u"passaporto", u"passeport", u"pasaporte", u"passaporte", u"reisepass", u"paspoort", u"paszport",
            u"cestovni pas", u"pasaport", u"utlevel", u"διαβατηριο", u"паспорт", u"جواز السفر", u"جواز سفر", u"جواز",
            u"护照", u"旅券", u"パスポート", u"여권", u"पासपोर्ट",
            // identity card
            u"identity card", u"id card", u"national id", u"carta d'identita", u"carta di identita",
            u"carte d'identite", u"carte nationale d'identite", u"documento nacional de identidad",
            u"documento de identidad", u"personalausweis", u"cartao de cidadao", u"bilhete de identidade",
            u"identiteitskaart", u"identiteitsbewijs", u"dowod osobisty", u"obcansky prukaz", u"kimlik karti",
            u"удостоверение личности", u"بطاقة الهوية", u"بطاقة الرقم القومي", u"الرقم القومي", u"身份证", u"身分証明書",
            u"マイナンバーカード", u"주민등록증",
            // driving licence
            u"driving licence", u"driving license", u"driver's license", u"driver license", u"drivers license",
            u"patente di guida", u"patente", u"permis de conduire", u"permiso de conducir", u"licencia de conducir",
            u"carne de conducir", u"fuhrerschein", u"carta de conducao", u"carteira de motorista",
            u"carteira nacional de habilitacao", u"rijbewijs", u"prawo jazdy", u"ridicsky prukaz",
            u"водительское удостоверение", u"surucu belgesi", u"ehliyet", u"رخصة القيادة", u"رخصة قيادة", u"驾驶证",
            u"運転免許証", u"운전면허증",
            // residence permit
            u"permesso di soggiorno", u"residence permit", u"titre de sejour", u"carte de sejour",
            u"permiso de residencia", u"tarjeta de residencia", u"aufenthaltstitel", u"aufenthaltserlaubnis",
            u"autorizacao de residencia", u"titulo de residencia", u"verblijfsvergunning", u"karta pobytu",
            u"вид на жительство", u"ikamet izni", u"تصريح إقامة", u"إقامة", u"居留许可", u"在留カード",
            // visa
            u" visa ", u"visto", u"visado", u"visum", u"виза", u"تأشيرة", u"签证", u"査証", u"ビザ",
            // insurance
            u"insurance", u"polizza", u"assicurazione", u"assurance", u"policy", u"seguro", u"poliza", u"versicherung",
            u"verzekering", u"ubezpieczenie", u"sigorta", u"страховка", u"страхование", u"تأمين", u"保险", u"保険",
            // warranty
            u"warranty", u"garanzia", u"garantie", u"guarantee", u"garantia", u"gewahrleistung", u"гарантия", u"保修",
            u"保証書",
            // contract
            u"contract", u"contratto", u" lease ", u"locazione", u"agreement", u"contrat", u"contrato", u"vertrag",
            u"overeenkomst", u"umowa", u"sozlesme", u"договор", u"عقد إيجار", u"合同", u"契約書",
            // vehicle
            u"revisione", u"bollo auto", u"vehicle registration", u"libretto di circolazione", u"mot test",
            u"carte grise", u"controle technique", u"permiso de circulacion", u"fahrzeugschein",
            u"zulassungsbescheinigung", u"hauptuntersuchung", u"kentekenbewijs", u"dowod rejestracyjny",
            u"araç ruhsatı", u"车辆行驶证", u"車検証",
        };
        QStringList out;
        for (const char16_t *w : words)
            out << QString::fromUtf16(w).normalized(QString::NormalizationForm_C);
        return out;
    }();
    return list;
}

// A name as the word lists are matched against it: NFC (names from archives made on some
// systems come decomposed), lower case by the Unicode rules without regard to the locale (so a
// capital I is always i).
QString foldedName(const QString &name)
{
    QString folded = name.normalized(QString::NormalizationForm_C).toLower();
    // A capital dotted I lower-cases to i with a combining dot above; the words are written
    // with a plain i.
    for (qsizetype i = folded.indexOf(QChar(0x0307)); i >= 0; i = folded.indexOf(QChar(0x0307), i)) {
        if (i > 0 && folded.at(i - 1) == QLatin1Char('i'))
            folded.remove(i, 1);
        else
            ++i;
    }
    return folded;
}

// The name with every run of characters that are neither letters nor digits as one space, and
// a space at each end: whole words stand between spaces.
QString spacedName(const QString &folded)
{
    QString out(1, QLatin1Char(' '));
    bool space = true;
    for (const QChar c : folded) {
        if (c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('\'')) {
            out += c;
            space = false;
        } else if (!space) {
            out += QLatin1Char(' ');
            space = true;
        }
    }
    if (!space)
        out += QLatin1Char(' ');
    return out;
}

QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString baseNameOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

bool isPlainPathCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('/') || c == QLatin1Char('.')
           || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('~') || c == QLatin1Char('+');
}

QString pathOf(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

} // namespace

QString lifePartRaw(LifePart part)
{
    return QString::fromLatin1(kParts[size_t(part)].raw);
}

std::optional<LifePart> lifePartFromRaw(const QString &text)
{
    for (const PartText &p : kParts)
        if (text == QLatin1String(p.raw))
            return p.part;
    return std::nullopt;
}

QString lifePartTitle(LifePart part)
{
    return QString::fromLatin1(kParts[size_t(part)].title);
}

QList<std::pair<LifePart, QString>> lifePartItems(const LifeSettings &settings, bool ordersKept, bool documentsKept)
{
    QList<std::pair<LifePart, QString>> items;
    for (const LifePart p : {LifePart::Money, LifePart::Payments, LifePart::Subscriptions})
        items.append({p, lifePartTitle(p)});
    if (settings.isOn(LifeFeature::Bills))
        items.append({LifePart::Bills, lifePartTitle(LifePart::Bills)});
    if (ordersKept && settings.isOn(LifeFeature::Orders))
        items.append({LifePart::Orders, lifePartTitle(LifePart::Orders)});
    if (documentsKept)
        items.append({LifePart::Records, lifePartTitle(LifePart::Records)});
    return items;
}

LifePart lifePartForSection(const QString &key)
{
    if (key == QLatin1String("subscriptions"))
        return LifePart::Subscriptions;
    if (key == QLatin1String("payments") || key == QLatin1String("latest") || key == QLatin1String("statements"))
        return LifePart::Payments;
    if (key == QLatin1String("bills"))
        return LifePart::Bills;
    if (key == QLatin1String("orders"))
        return LifePart::Orders;
    if (key == QLatin1String("vault") || key == QLatin1String("yearpack") || key == QLatin1String("upkeep")
        || key == QLatin1String("documents"))
        return LifePart::Records;
    return LifePart::Money;
}

const QStringList &lifeSectionIds()
{
    static const QStringList ids{"money", "bills", "subscriptions", "orders", "vault", "yearpack", "upkeep", "documents"};
    return ids;
}

QString lifeScrollTarget(const QString &key)
{
    return lifeSectionIds().contains(key) ? key : QStringLiteral("top");
}

const QStringList &receiptPhotoExtensions()
{
    static const QStringList list{"jpg", "jpeg", "png", "heic", "heif", "tiff", "tif", "gif", "webp"};
    return list;
}

bool isPhotoFile(const QString &path)
{
    return receiptPhotoExtensions().contains(extensionOf(path).toLower());
}

bool isStatementFile(const QUrl &url)
{
    return isStatementFile(pathOf(url));
}

bool isStatementFile(const QString &path)
{
    const QString extension = foldedName(extensionOf(path));
    if (statementExtensions().contains(extension))
        return true;
    const QString name = foldedName(baseNameOf(path));
    for (const QString &word : statementWords())
        if (name.contains(word))
            return true;
    const QString spaced = spacedName(name);
    for (const QString &word : documentWords()) {
        const bool whole = word.startsWith(QLatin1Char(' '));
        if (whole ? spaced.contains(word) : (name.contains(word) || spaced.contains(word)))
            return false;
    }
    return receiptPhotoExtensions().contains(extension);
}

QString quotedPathForRequest(const QString &path)
{
    if (!path.isEmpty() && std::all_of(path.cbegin(), path.cend(), isPlainPathCharacter))
        return path;
    QString out(1, QLatin1Char('"'));
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                   || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString handOverRequest(const QList<HandOverItem> &items)
{
    QStringList statements, documents;
    for (const HandOverItem &item : items)
        (item.document ? documents : statements) << quotedPathForRequest(QFileInfo(pathOf(item.url)).fileName());
    QStringList sentences;
    if (!statements.isEmpty())
        sentences << QStringLiteral("Add the transactions in ") + statements.join(QStringLiteral(", "))
                         + QStringLiteral(" to my spending.");
    if (!documents.isEmpty()) {
        const bool one = documents.size() == 1;
        sentences << QStringLiteral("Keep ") + (one ? QStringLiteral("this document") : QStringLiteral("these documents"))
                         + QStringLiteral(" with the date ") + (one ? QStringLiteral("it runs") : QStringLiteral("each runs"))
                         + QStringLiteral(" out: ") + documents.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

QString handOverContext(const QList<HandOverItem> &items)
{
    QStringList statements, documents;
    for (const HandOverItem &item : items)
        (item.document ? documents : statements) << quotedPathForRequest(pathOf(item.url));
    QStringList sentences;
    if (!statements.isEmpty() || !documents.isEmpty())
        sentences << QStringLiteral("The user dropped these files on the life page; they are on this computer.");
    if (!statements.isEmpty())
        sentences << QStringLiteral("Statements and receipts: ") + statements.join(QStringLiteral(", "))
                         + QStringLiteral(". Read each with import_statement, then save its payments with save_expenses.");
    if (!documents.isEmpty())
        sentences << QStringLiteral("Documents: ") + documents.join(QStringLiteral(", "))
                         + QStringLiteral(". Read each for the date it runs out and keep it with add_document; if no "
                                          "date can be found, ask the user.");
    return sentences.join(QLatin1Char(' '));
}

} // namespace mivel
