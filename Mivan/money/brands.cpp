#include "money/brands.h"

#include "money/billkeys.h"
#include "money/brandmark.h"


#include <algorithm>
#include <array>
#include <vector>

namespace mivel {

namespace {

#include "money/brandcatalogue.inc"

struct KindRows {
    Brand::Kind kind;
    std::span<const BrandRow> rows;
};

constexpr std::array<const char *, 14> kKindNames = {"video", "music",    "cloud",    "ai",    "apps",
                                                     "news",  "fitness",  "learning", "vpn",   "games",
                                                     "delivery", "phone", "social",   "money"};

std::vector<Brand> buildCatalogue()
{
    const std::array<KindRows, 14> groups = {{
        {Brand::Kind::Video, kVideo},       {Brand::Kind::Music, kMusic}, {Brand::Kind::Cloud, kCloud},
        {Brand::Kind::Ai, kAi},             {Brand::Kind::Apps, kApps},   {Brand::Kind::News, kNews},
        {Brand::Kind::Fitness, kFitness},   {Brand::Kind::Learning, kLearning}, {Brand::Kind::Vpn, kVpn},
        {Brand::Kind::Games, kGames},       {Brand::Kind::Delivery, kDelivery}, {Brand::Kind::Phone, kPhone},
        {Brand::Kind::Social, kSocial},     {Brand::Kind::Money, kMoney},
    }};
    std::vector<Brand> brands;
    for (const KindRows &group : groups) {
        for (const BrandRow &row : group.rows) {
            Brand b;
            b.id = QString::fromUtf8(row.id);
            b.name = QString::fromUtf8(row.name);
            b.kind = group.kind;
            // Colours not published for a brand come from the tile palette, as its tile would.
            b.hex = row.hex ? QString::fromLatin1(row.hex) : BrandMarkLogic::paletteColour(b.name);
            b.keys = row.keys ? QString::fromUtf8(row.keys).split(QLatin1Char('|')) : QStringList{b.id};
            b.mark = QStringLiteral("brand-") + b.id;
            if (std::any_of(std::begin(kWithoutMark), std::end(kWithoutMark),
                            [&](const char *id) { return b.id == QLatin1String(id); }))
                b.mark.reset();
            for (const auto &[id, image] : kOtherMark)
                if (b.id == QLatin1String(id))
                    b.mark = QString::fromLatin1(image);
            for (const auto &[id, domains] : kDomains)
                if (b.id == QLatin1String(id))
                    b.domains = QString::fromLatin1(domains).split(QLatin1Char('|'));
            brands.push_back(std::move(b));
        }
    }
    return brands;
}

const std::vector<Brand> &catalogue()
{
    static const std::vector<Brand> brands = buildCatalogue();
    return brands;
}

std::vector<BrandKeyEntry> buildIndex()
{
    std::vector<BrandKeyEntry> index;
    const std::vector<Brand> &brands = catalogue();
    for (int i = 0; i < int(brands.size()); ++i)
        for (const QString &key : brands[std::size_t(i)].keys)
            if (QStringList words = Brand::words(key); !words.isEmpty())
                index.push_back({std::move(words), i});
    auto joinedLength = [](const QStringList &words) {
        qsizetype n = 0;
        for (const QString &w : words)
            n += w.size();
        return n;
    };
    std::stable_sort(index.begin(), index.end(), [&](const BrandKeyEntry &a, const BrandKeyEntry &b) {
        if (a.words.size() != b.words.size())
            return a.words.size() > b.words.size();
        return joinedLength(a.words) > joinedLength(b.words);
    });
    return index;
}

std::optional<Brand> matchWords(const QStringList &w)
{
    if (w.isEmpty())
        return std::nullopt;
    for (const BrandKeyEntry &entry : brandMatchIndex()) {
        const qsizetype k = entry.words.size();
        if (w.size() < k)
            continue;
        for (qsizetype i = 0; i + k <= w.size(); ++i) {
            bool all = true;
            for (qsizetype j = 0; j < k && all; ++j)
                all = w[i + j] == entry.words[j];
            if (all)
                return catalogue()[std::size_t(entry.brand)];
        }
    }
    return std::nullopt;
}

} // namespace

std::span<const BrandKeyEntry> brandMatchIndex()
{
    static const std::vector<BrandKeyEntry> index = buildIndex();
    return index;
}

std::span<const Brand> Brand::all()
{
    return catalogue();
}

std::optional<Brand> Brand::withID(const QString &id)
{
    for (const Brand &b : catalogue())
        if (b.id == id)
            return b;
    return std::nullopt;
}

QStringList Brand::words(const QString &text)
{
    QString folded = foldText(text);
    folded.replace(QLatin1Char('+'), QStringLiteral(" plus "));
    return splitWords(folded);
}

std::optional<Brand> Brand::match(const QString &text)
{
    // A card processor's prefix ("PAYPAL *HULU", "SQ *CAFE") names who took the money, not what
    // it paid for: the merchant after the star is tried first when the prefix names no brand or
    // a money service.
    if (const qsizetype star = text.indexOf(QLatin1Char('*')); star > 0) {
        const std::optional<Brand> prefix = matchWords(words(text.left(star)));
        if (!prefix || prefix->kind == Kind::Money)
            if (std::optional<Brand> after = matchWords(words(text.mid(star + 1))))
                return after;
    }
    return matchWords(words(text));
}

QString Brand::kindName(Kind kind)
{
    return QString::fromLatin1(kKindNames[std::size_t(kind)]);
}

std::optional<Brand::Kind> Brand::kindFromName(const QString &name)
{
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (name == QLatin1String(kKindNames[i]))
            return Kind(i);
    return std::nullopt;
}

} // namespace mivel
