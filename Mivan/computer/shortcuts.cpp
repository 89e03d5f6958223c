#include "computer/shortcuts.h"
#include "app/graphemes.h"

#include "agent/tools/toolarguments.h"
#include "app/childprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace mivel {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kOutputReadLimit = 1024 * 1024;

QString uuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A new file (never an existing one or a link), 0600, holding `text`.
bool writeNew(const QString &path, const QByteArray &text)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n <= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            return false;
        }
        written += n;
    }
    return ::close(fd) == 0;
}

void removeQuietly(const QString &path)
{
    if (!path.isEmpty())
        ::unlink(QFile::encodeName(path).constData());
}

} // namespace

ListShortcuts::ListShortcuts(ShortcutPlaces places)
    : MivanTool(ToolTraits{QStringLiteral("list_shortcuts"),
                           QStringLiteral("The user's shortcuts (their own programs in Mivel's shortcuts folder). Shown as a card."),
                           Risk::Safe, true})
    , m_places(std::move(places))
{
}

QStringList ListShortcuts::names(const QString &folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Executable | QDir::NoDotAndDotDot)) {
        const QString name = info.fileName();
        if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-')))
            continue;
        found << name;
    }
    std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return found;
}

QCoro::Task<std::expected<ToolReply, ToolError>> ListShortcuts::run(ToolArguments, ToolContext &context) const
{
    QDir().mkpath(m_places.folder);
    QFile::setPermissions(m_places.folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList found = names(m_places.folder);
    QList<Card::ListCard::Row> rows;
    for (const QString &name : found) {
        Card::ListCard::Row row;
        row.title = name;
        row.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("square.stack.3d.up.fill"), QStringLiteral("#EC4899")};
        rows << row;
    }
    Card card{Card::ListCard{QStringLiteral("Your Shortcuts"), QString::number(found.size()),
                             QStringLiteral("square.stack.3d.up.fill"), rows}};
    co_await context.show(std::move(card));
    QJsonObject reply{{QStringLiteral("shortcuts"), QJsonArray::fromStringList(found)},
                      {QStringLiteral("folder"), m_places.folder}};
    if (found.isEmpty())
        reply.insert(QStringLiteral("note"), QStringLiteral("No shortcuts yet: the user adds one by putting an executable file in the folder."));
    co_return jsonReply(reply);
}

RunShortcut::RunShortcut(ShortcutPlaces places)
    : MivanTool(ToolTraits{QStringLiteral("run_shortcut"),
                           QStringLiteral("Run one of the user's shortcuts by name, optionally with text input. Asks first."),
                           Risk::Change, false})
    , m_places(std::move(places))
{
}

QJsonObject RunShortcut::schema() const
{
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("string")}};
    return objectSchema({{QStringLiteral("name"), text}, {QStringLiteral("input"), text}}, {QStringLiteral("name")});
}

std::expected<QString, ToolError> RunShortcut::checkedName(const ToolArguments &arguments)
{
    const std::optional<QString> name = stringArg(QStringLiteral("name"), arguments);
    if (!name)
        return std::unexpected(ToolError{QStringLiteral("Which shortcut?")});
    if (name->contains(QLatin1Char('/')) || name->startsWith(QLatin1Char('-')) || name->contains(QChar(0))
        || *name == QLatin1String(".") || *name == QLatin1String(".."))
        return std::unexpected(ToolError{QStringLiteral("A shortcut's name can't contain \"/\" or start with \"-\".")});
    return *name;
}

std::expected<std::optional<ConfirmRequest>, ToolError> RunShortcut::confirmation(const ToolArguments &arguments) const
{
    const std::expected<QString, ToolError> name = checkedName(arguments);
    if (!name)
        return std::unexpected(name.error());
    ConfirmRequest request;
    request.title = QStringLiteral("Run the shortcut “%1”?").arg(*name);
    if (const std::optional<QString> input = stringArg(QStringLiteral("input"), arguments))
        request.items << *input;
    request.confirmLabel = QStringLiteral("Run");
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> RunShortcut::run(ToolArguments arguments, ToolContext &) const
{
    const std::expected<QString, ToolError> name = checkedName(arguments);
    if (!name)
        co_return std::unexpected(name.error());
    const QString program = QDir(m_places.folder).filePath(*name);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        co_return std::unexpected(ToolError{QStringLiteral("There's no shortcut called “%1”. Shortcuts are the executable files in %2.")
                                                .arg(*name, m_places.folder)});

    QDir().mkpath(m_places.temp);
    QStringList programArguments;
    QString inputPath;
    if (const std::optional<QString> input = stringArg(QStringLiteral("input"), arguments)) {
        inputPath = QDir(m_places.temp).filePath(QStringLiteral("mivan-shortcut-") + uuidText() + QStringLiteral(".txt"));
        if (!writeNew(inputPath, input->toUtf8()))
            co_return std::unexpected(ToolError{QStringLiteral("Couldn't write the shortcut's input to %1.").arg(m_places.temp)});
        programArguments << QStringLiteral("--input-path") << inputPath;
    }
    const QString outputPath = QDir(m_places.temp).filePath(QStringLiteral("mivan-shortcut-out-") + uuidText());
    programArguments << QStringLiteral("--output-path") << outputPath;

    const std::chrono::milliseconds limit = m_places.timeLimit;
    const QString noFolder;
    const std::optional<ChildProcess::Outcome> outcome = co_await ChildProcess::run(program, programArguments, noFolder, limit);
    const ChildProcess::TextResult result = ChildProcess::textOf(program, outcome);
    QString output;
    if (result.status == 0) {
        QFile file(outputPath);
        if (file.open(QIODevice::ReadOnly))
            output = QString::fromUtf8(file.read(kOutputReadLimit));
    }
    removeQuietly(inputPath);
    removeQuietly(outputPath);
    if (outcome && outcome->timedOut)
        co_return std::unexpected(ToolError{QStringLiteral("The shortcut ran longer than %1 seconds and was stopped.")
                                                .arg(std::chrono::duration_cast<std::chrono::seconds>(limit).count())});
    if (result.status != 0) {
        const QString printed = firstGraphemes(result.output.trimmed(), kOutputCharacters);
        co_return std::unexpected(ToolError{printed.isEmpty() ? QStringLiteral("The shortcut failed.") : printed});
    }
    co_return jsonReply(QJsonObject{{QStringLiteral("output"), firstGraphemes(output, kOutputCharacters)},
                                    {QStringLiteral("ran"), *name}});
}

} // namespace mivel
