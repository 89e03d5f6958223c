#include "agent/panel/qml/composermodel.h"

#include "agent/chat/chat.h"
#include "agent/engines/enginesettings.h"
#include "agent/chat/chatenvironment.h"
#include "agent/chat/mentionscatalogue.h"
#include "agent/chat/mentionsmodel.h"
#include "agent/panel/composerrules.h"
#include "agent/panel/panelstate.h"
#include "agent/panel/qml/footermodel.h"
#include "agent/panel/qml/panelcontext.h"

#include "app/environment.h"
#include "app/privatestore.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace mivel {

ComposerModel::ComposerModel(PanelContext &context)
    : QObject(&context)
    , m_context(context)
    , m_mentions(new MentionPickerModel(&context.chat(), context.services().mentions, this))
{
    Chat &chat = context.chat();
    connect(&chat, &Chat::draftChanged, this, &ComposerModel::sendChanged);
    connect(&chat, &Chat::runningChanged, this, &ComposerModel::sendChanged);
    connect(&chat, &Chat::attachmentsChanged, this, &ComposerModel::chipsChanged);
    connect(&chat, &Chat::frontChanged, this, &ComposerModel::chipsChanged);
    connect(&chat, &Chat::depthChanged, this, &ComposerModel::depthChanged);
    // Another engine chosen: what the depth does may change with it.
    if (EngineSettings *settings = context.services().engines)
        connect(settings, &EngineSettings::changed, this, &ComposerModel::depthChanged);
}

bool ComposerModel::sendReady() const
{
    return ComposerRules::sendReady(m_context.chat().draft());
}

bool ComposerModel::running() const
{
    return m_context.chat().isRunning();
}

QString ComposerModel::sendSymbol() const
{
    return running() ? QStringLiteral("stop.fill") : QStringLiteral("arrow.up");
}

QString ComposerModel::sendHelp() const
{
    return running() ? QStringLiteral("Stop  Ctrl+.") : QStringLiteral("Send  \u21A9");
}

bool ComposerModel::chipsShown() const
{
    const Chat &chat = m_context.chat();
    return chat.front().has_value() || !chat.attachments().isEmpty();
}

QVariantList ComposerModel::attachmentRows() const
{
    QVariantList rows;
    for (const QString &path : m_context.chat().attachments())
        rows << QVariantMap{{QStringLiteral("path"), path},
                            {QStringLiteral("name"), QFileInfo(path).fileName()},
                            {QStringLiteral("url"), QUrl::fromLocalFile(path)}};
    return rows;
}

bool ComposerModel::deep() const
{
    return m_context.chat().depth() == Chat::Depth::Deep;
}

QString ComposerModel::depthLabel() const
{
    return deep() ? QStringLiteral("Deep") : QStringLiteral("Fast");
}

void ComposerModel::submit()
{
    Chat &chat = m_context.chat();
    PanelState &state = m_context.state();
    state.setShowHistory(false);
    state.setShowAutomations(false);

    const QString draft = chat.draft();
    std::optional<QList<QuickCommand>> commands;
    if (m_context.services().quickCommands)
        commands = m_context.services().quickCommands(draft);
    switch (ComposerRules::submit(draft, commands && !commands->isEmpty())) {
    case ComposerRules::Submit::RunQuickCommand: {
        const std::function<void()> run = commands->first().run;
        if (run)
            run();
        chat.setDraft(QString());
        return;
    }
    case ComposerRules::Submit::Nothing:
        return;
    case ComposerRules::Submit::SendWithoutSlash:
        chat.send(std::optional<QString>(draft.mid(1)));
        return;
    case ComposerRules::Submit::SendDraft:
        chat.send(std::optional<QString>());
        return;
    }
}

bool ComposerModel::completeMention()
{
    return m_mentions->pickFirst();
}

void ComposerModel::sendOrStop()
{
    Chat &chat = m_context.chat();
    if (chat.isRunning())
        chat.cancelRun();
    else
        chat.send(std::optional<QString>());
}

void ComposerModel::removeAttachment(const QString &path)
{
    Chat &chat = m_context.chat();
    chat.setAttachments(ComposerRules::withoutAttachment(chat.attachments(), path));
}

ComposerModel::DepthEffect ComposerModel::depthEffect() const
{
    const EnginePtr engine = m_context.footer() ? m_context.footer()->currentEngine() : EnginePtr();
    if (!engine)
        return DepthEffect::ModelAndThinking; // no engine to ask: the chat's own models
    const QString id = engine->id();
    if (id == QLatin1String("claude") || id == QLatin1String("anthropic"))
        return DepthEffect::ModelAndThinking;
    if (id == QLatin1String("codex"))
        return DepthEffect::Thinking;
    return DepthEffect::Nothing;
}

QVariantList ComposerModel::depthMenu() const
{
    const bool models = depthEffect() == DepthEffect::ModelAndThinking;
    return {QVariantMap{{QStringLiteral("title"), models ? QStringLiteral("Deep: Opus, thinks more") : QStringLiteral("Deep: thinks more")},
                        {QStringLiteral("checked"), deep()}},
            QVariantMap{{QStringLiteral("title"), models ? QStringLiteral("Fast: Sonnet, answers quicker") : QStringLiteral("Fast: answers quicker")},
                        {QStringLiteral("checked"), !deep()}}};
}

void ComposerModel::chooseDepth(int index)
{
    if (index == 0 || index == 1)
        m_context.chat().setDepth(index == 0 ? Chat::Depth::Deep : Chat::Depth::Fast);
}

bool ComposerModel::takePaste()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && takeLongText(clipboard->text());
}

bool ComposerModel::takeLongText(const QString &text)
{
    QString problem;
    const bool took = attachLongText(m_context.chat(), text, problem);
    if (problem != m_pasteProblem) {
        m_pasteProblem = problem;
        Q_EMIT pasteProblemChanged();
    }
    return took;
}

bool ComposerModel::attachLongPaste(Chat &chat, QString &problem)
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && attachLongText(chat, clipboard->text(), problem);
}

bool ComposerModel::attachLongText(Chat &chat, const QString &text, QString &problem)
{
    problem.clear();
    if (text.size() <= ComposerRules::kLongPaste)
        return false;
    const QDir folder(dataFolder() + QStringLiteral("/Pasted"));
    const QString name = ComposerRules::pastedFileName(chat.ports().environment.now().toLocalTime(),
                                                       [&folder](const QString &n) { return folder.exists(n); });
    const QString path = folder.filePath(name);
    const auto written = writeFileAtomically(path, text.toUtf8(), FileMode::AsCreated);
    if (written)
        chat.setAttachments(ComposerRules::withAttachment(chat.attachments(), path));
    else
        problem = QStringLiteral("Couldn't keep the pasted text in %1 (%2). Nothing was pasted.")
                      .arg(folder.path(), written.error());
    return true;
}

} // namespace mivel
