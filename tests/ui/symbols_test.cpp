#include "ui/symbols.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace mivel {
namespace {

TEST(Symbols, TableIsSortedWithoutDuplicates)
{
    // Lookups are a binary search over the table.
    const QList<Symbols::Mapping> table = Symbols::table();
    ASSERT_GT(table.size(), 200);
    for (qsizetype i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].symbol.toLatin1(), table[i].symbol.toLatin1()) << qPrintable(table[i].symbol);
}

TEST(Symbols, CodepointsAreTheIconFontsOwn)
{
    // The package's own name-to-codepoint map is the reference for every entry.
    QFile map(QStringLiteral(MIVEL_MATERIAL_CODEPOINTS));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly)) << "fonts-material-design-icons-iconfont is needed";
    QHash<QString, char16_t> codepoints;
    static const QRegularExpression entry(QStringLiteral("\"([a-z0-9_]+)\": ([0-9a-f]+)"));
    for (auto it = entry.globalMatch(QString::fromUtf8(map.readAll())); it.hasNext();) {
        const auto m = it.next();
        codepoints.insert(m.captured(1), char16_t(m.captured(2).toUInt(nullptr, 16)));
    }
    ASSERT_FALSE(codepoints.isEmpty());
    for (const Symbols::Mapping &m : Symbols::table()) {
        ASSERT_TRUE(codepoints.contains(m.material)) << qPrintable(m.symbol);
        EXPECT_EQ(codepoints.value(m.material), m.codepoint) << qPrintable(m.symbol);
    }
}

TEST(Symbols, EveryGlyphIsInTheCarriedFont)
{
    QFile font(Symbols::fontResource());
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QRawFont raw(font.readAll(), 24);
    ASSERT_TRUE(raw.isValid());
    for (const Symbols::Mapping &m : Symbols::table())
        EXPECT_TRUE(raw.supportsCharacter(QChar(m.codepoint))) << qPrintable(m.symbol);
    EXPECT_EQ(Symbols::fontFamily(), QStringLiteral("Material Icons"));
}

TEST(Symbols, LookupAndFallback)
{
    struct Case {
        const char *symbol;
        const char *material;
    } cases[] = {
        {"checkmark.circle.fill", "check_circle"},
        {"arrow.up.forward.app", "open_in_new"},
        {"list.bullet.clipboard", "assignment"},
        {"snowflake", "ac_unit"},
        // the health page's heart is a heart, not a shield
        {"heart.text.square.fill", "favorite"},
        // hands-on work carries a hammer, not a wrench alone
        {"hammer.fill", "construction"},
        // shortened one part at a time until a name is known
        {"checkmark.circle.fill.badge.plus", "check_circle"},
        {"calendar.day.timeline.left", "calendar_today"},
        // nothing known: the neutral mark
        {"no.such.symbol", "category"},
        {"", "category"},
        {"  snowflake ", "ac_unit"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Symbols::materialName(QString::fromLatin1(c.symbol)), QLatin1String(c.material)) << c.symbol;
    EXPECT_EQ(Symbols::glyph(QStringLiteral("snowflake")), QString(QChar(0xeb3b)));
    // A medicine and a supplement are told apart at a glance.
    EXPECT_NE(Symbols::glyph(QStringLiteral("pills.fill")), Symbols::glyph(QStringLiteral("capsule.fill")));
}

TEST(Symbols, TheKitsOwnSymbolsAreKnown)
{
    for (const char *name : {"arrow.up.forward.app", "list.bullet.clipboard", "circle", "checkmark.circle.fill",
                             "xmark.circle.fill", "minus.circle", "snowflake", "app.dashed"})
        EXPECT_TRUE(Symbols::isKnown(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(Symbols::isKnown(QStringLiteral("checkmark.circle.fill.badge")));
}

// Whether a name draws a mark of its own: it, or it shortened, is in the table.
bool drawsItsOwnMark(QString name)
{
    while (!name.isEmpty()) {
        if (Symbols::isKnown(name))
            return true;
        const qsizetype dot = name.lastIndexOf(u'.');
        name = dot < 0 ? QString() : name.left(dot);
    }
    return false;
}

// Every symbol the app's views and commands name in their sources (a quoted dotted name with a
// symbol's part: "pause.circle.fill", "square.stack") draws its own mark, not the neutral one.
TEST(Symbols, EverySymbolTheSourcesNameDrawsItsOwnMark)
{
    static const QRegularExpression quoted(QStringLiteral("\"([a-z0-9]+(?:\\.[a-z0-9]+)+)\""));
    const QStringList symbolParts = {QStringLiteral("fill"), QStringLiteral("circle"), QStringLiteral("square"),
                                     QStringLiteral("slash"), QStringLiteral("badge"), QStringLiteral("rectangle"),
                                     QStringLiteral("stack")};
    const QDir root(QStringLiteral(MIVEL_SOURCE_DIR));
    QStringList problems;
    int named = 0;
    QDirIterator it(root.filePath(QStringLiteral("Mivan")), {QStringLiteral("*.qml"), QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The table itself, and its header's examples of shortening.
        if (path.contains(QLatin1String("/ui/symbols.")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QRegularExpressionMatch &m : quoted.globalMatch(QString::fromUtf8(file.readAll()))) {
            const QString name = m.captured(1);
            const QStringList parts = name.split(u'.');
            if (std::none_of(parts.begin() + 1, parts.end(), [&](const QString &p) { return symbolParts.contains(p); }))
                continue;
            ++named;
            if (!drawsItsOwnMark(name))
                problems << root.relativeFilePath(path) + QStringLiteral(": ") + name;
        }
    }
    EXPECT_GT(named, 100) << "the scan found the sources' symbols";
    problems.removeDuplicates();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} // namespace
} // namespace mivel
