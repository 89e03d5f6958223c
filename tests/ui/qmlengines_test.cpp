// Every QML engine of the app is made by `makeQmlEngine`, which keeps it off the network: no
// source file under Mivan/ makes an engine any other way (a QQmlEngine of its own, an application
// engine, a quick view or widget, each of which would carry an engine without the guard).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString kSources = QStringLiteral(MIVEL_SOURCE_DIR "/Mivan");
const QString kTheOnePlace = QStringLiteral("ui/qmlnetworkguard.cpp");

// The text of a source file with its comments blanked out.
QString codeOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression comments(QStringLiteral(R"re(//[^\n]*|/\*.*?\*/)re"),
                                             QRegularExpression::DotMatchesEverythingOption);
    return text.replace(comments, QStringLiteral(" "));
}

// Where `code` makes an engine: the matched texts.
QStringList enginesMadeIn(const QString &code)
{
    static const QRegularExpression making(QStringLiteral(
        R"re(make_(?:unique|shared)\s*<\s*QQmlEngine\s*>|new\s+QQmlEngine\b|\bQQmlEngine\s+[A-Za-z_]\w*\s*[;{(]|)re"
        R"re(\bQQmlEngine\s*\{|\bQQmlApplicationEngine\b|\bQQuickView\b|\bQQuickWidget\b|:\s*public\s+QQmlEngine\b)re"));
    QStringList found;
    for (auto it = making.globalMatch(code); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

TEST(QmlEngines, TheScanFindsEachWayOfMakingOne)
{
    const struct {
        const char *code;
        bool makes;
    } cases[] = {
        {"m_engine = std::make_unique<QQmlEngine>();", true},
        {"auto *engine = new QQmlEngine(this);", true},
        {"QQmlEngine engine;", true},
        {"QQmlEngine engine(parent);", true},
        {"QQmlApplicationEngine app;", true},
        {"QQuickView view;", true},
        {"class Mine : public QQmlEngine {", true},
        {"void prepare(QQmlEngine &engine);", false},
        {"QQmlEngine *engine = qmlEngine(item);", false},
        {"QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);", false},
        {"m_engine = makeQmlEngine();", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(!enginesMadeIn(QString::fromLatin1(c.code)).isEmpty(), c.makes) << c.code;
}

TEST(QmlEngines, OnlyTheGuardsOwnMakerMakesOne)
{
    int scanned = 0;
    QStringList elsewhere;
    QDirIterator it(kSources, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(kSources.size() + 1);
        ++scanned;
        const QStringList made = enginesMadeIn(codeOf(path));
        if (relative == kTheOnePlace) {
            EXPECT_FALSE(made.isEmpty()) << "the maker itself is found";
            continue;
        }
        for (const QString &m : made)
            elsewhere << relative + QStringLiteral(": ") + m;
    }
    ASSERT_GT(scanned, 100) << "the sources weren't found at " << kSources.toStdString();
    EXPECT_TRUE(elsewhere.isEmpty()) << "made without makeQmlEngine:\n" << elsewhere.join(u'\n').toStdString();
}

} // namespace
