#include "agent/chats/chatswindow.h"

#include "agent/chat/chat.h"
#include "agent/chat/turn.h"
#include "agent/chat/chatmarkdown.h"
#include "agent/chats/chatsmodel.h"
#include "agent/chats/chatssidebarmodel.h"
#include "agent/panel/attachdialog.h"
#include "agent/panel/composerrules.h"
#include "agent/panel/panelstate.h"
#include "agent/panel/qml/panelcontext.h"
#include "app/log.h"
#include "app/settingsstore.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <QQuickWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>

#include "ui/freedmemory.h"
#include "ui/qmlnetworkguard.h"
#include "ui/uikit.h"

// The window's views are a static QML plugin; importing it here makes them known to every
// engine of a program that links the chats window.
Q_IMPORT_QML_PLUGIN(MivelChatsPlugin)

namespace mivel {

namespace {

constexpr auto kFrameKey = "NSWindow Frame MivelChats";

} // namespace

ChatsWindow::ChatsWindow(ChatLibrary &library, ChatsWindowServices services, QObject *parent)
    : QObject(parent)
    , m_library(library)
    , m_services(std::move(services))
    , m_chat(std::make_unique<Chat>(nullptr, *m_services.journal, m_services.socketPath, m_services.ports))
    , m_model(std::make_unique<ChatsModel>())
    , m_turnState(std::make_unique<PanelState>())
    , m_turns(std::make_unique<PanelContext>(*m_chat, *m_turnState, m_services.panel))
{
    m_chat->setOrigin(QStringLiteral("Chats"));
    Chat *chat = m_chat.get();
    m_sidebar = std::make_unique<ChatsSidebarModel>(m_library, *m_model, [chat] {
        return chat->isRunning() ? chat->chatID() : QUuid();
    });
    connect(m_chat.get(), &Chat::runningChanged, m_sidebar.get(), &ChatsSidebarModel::rebuild);
    connect(m_chat.get(), &Chat::turnsChanged, this, &ChatsWindow::headingChanged);
    connect(m_chat.get(), &Chat::chatIDChanged, this, &ChatsWindow::headingChanged);
    connect(&m_library, &ChatLibrary::changed, this, &ChatsWindow::headingChanged);
    connect(&m_library, &ChatLibrary::changed, this, &ChatsWindow::followLibrary);
    // The sidebar's selection loads the chat it names.
    connect(m_model.get(), &ChatsModel::selectedChanged, this, [this] {
        const QUuid id = m_model->selected();
        if (id.isNull() || id == m_chat->chatID())
            return;
        if (const SavedChat *saved = m_library.chat(id))
            load(*saved);
    });
    for (const SavedChat &saved : m_library.chats())
        m_chatIds << saved.id;
}

ChatsWindow::~ChatsWindow()
{
    saveFrame();
    // The views go before the models they show.
    m_engine.reset();
}

QObject *ChatsWindow::chatObject() const
{
    return m_chat.get();
}

QObject *ChatsWindow::sidebarObject() const
{
    return m_sidebar.get();
}

QObject *ChatsWindow::turnsContext() const
{
    return m_turns.get();
}

bool ChatsWindow::isRunning() const
{
    return m_chat->isRunning();
}

// A conversation started here is selected once its first save reaches the library.
void ChatsWindow::followLibrary()
{
    QList<QUuid> ids;
    for (const SavedChat &saved : m_library.chats())
        ids << saved.id;
    if (ids == m_chatIds)
        return;
    m_chatIds = ids;
    if (m_model->selected().isNull() && m_chat->turnCount() > 0 && ids.contains(m_chat->chatID()))
        m_model->setSelected(m_chat->chatID());
}

QString ChatsWindow::title() const
{
    if (m_chat->turnCount() == 0)
        return QStringLiteral("New Chat");
    if (const SavedChat *saved = m_library.chat(m_chat->chatID()))
        return m_library.title(*saved);
    return m_chat->turns().first()->prompt();
}

QString ChatsWindow::subtitle() const
{
    const std::optional<ChatFolder> folder = m_library.folderOf(m_chat->chatID());
    return folder ? folder->name : QString();
}

void ChatsWindow::show(const std::optional<SavedChat> &saved)
{
    if (saved)
        load(*saved);
    m_library.prepareSearch();
    if (!m_window) {
        m_engine = makeQmlEngine();
        prepareUiKit(*m_engine);
        if (m_services.prepareEngine)
            m_services.prepareEngine(*m_engine);
        QQmlComponent component(m_engine.get(), QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Chats/ChatsWindow.qml")));
        // Qt 6.4 crashes making a component that failed to load: ask first.
        QObject *object = component.isReady()
            ? component.createWithInitialProperties({{QStringLiteral("chats"), QVariant::fromValue<QObject *>(this)}})
            : nullptr;
        m_window = qobject_cast<QQuickWindow *>(object);
        if (!m_window) {
            logLine(QStringLiteral("The chats window couldn't be made: %1").arg(component.errorString()));
            delete object;
            m_engine.reset();
            return;
        }
        restoreFrame();
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            if (visible)
                return;
            saveFrame();
            // Once the close is over, unless it was shown again in this turn, the views and their
            // engine go (the chat and the list stay): a closed window holds no memory of them.
            QTimer::singleShot(0, this, [this, closed = QPointer<QQuickWindow>(m_window)] {
                if (!closed || closed != m_window || closed->isVisible())
                    return;
                disconnect(closed.data(), nullptr, this, nullptr);
                delete closed.data();
                m_engine.reset();
                giveBackFreedMemory();
            });
        });
        Q_EMIT headingChanged();
    }
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

bool ChatsWindow::showChat(const QUuid &id)
{
    const SavedChat *saved = m_library.chat(id);
    if (!saved)
        return false;
    show(*saved);
    return true;
}

void ChatsWindow::load(const SavedChat &saved)
{
    if (m_chat->chatID() == saved.id) {
        m_model->setSelected(saved.id);
        return;
    }
    Chat *panel = m_services.panelChat ? m_services.panelChat() : nullptr;
    if (panel && panel->chatID() == saved.id) {
        if (panel->isRunning()) {
            // It is running there: the panel shows it, and the window keeps its own.
            m_model->setSelected(m_chat->turnCount() > 0 ? m_chat->chatID() : QUuid());
            if (m_services.showPanel)
                m_services.showPanel();
            return;
        }
        panel->reset(true);
    }
    // An idle side chat lets it go; a running one keeps it running there.
    Chat *side = m_services.sideChat ? m_services.sideChat() : nullptr;
    if (side && side->chatID() == saved.id && !side->isRunning())
        side->reset(true);
    m_chat->restore(saved);
    m_model->setSelected(saved.id);
    Q_EMIT headingChanged();
}

void ChatsWindow::takeOver(Chat &chat)
{
    if (chat.turnCount() > 0 && !chat.isRunning()) {
        const SavedChat saved = chat.savedChat();
        if (ChatStore *store = m_services.ports.store) {
            if (auto written = store->save(saved); !written)
                logLine(written.error());
        }
        chat.reset(true);
        show(saved);
        return;
    }
    show();
}

void ChatsWindow::forget(const QUuid &id)
{
    if (m_chat->chatID() == id)
        newChat(false);
    // A conversation still running in the panel keeps running: only its saved copy goes.
    Chat *panel = m_services.panelChat ? m_services.panelChat() : nullptr;
    if (panel && panel->chatID() == id && !panel->isRunning())
        panel->reset(false);
    Chat *side = m_services.sideChat ? m_services.sideChat() : nullptr;
    if (side && side->chatID() == id && !side->isRunning())
        side->reset(false);
}

std::optional<QUuid> ChatsWindow::chatsWindowChatID() const
{
    if (m_chat->turnCount() == 0)
        return std::nullopt;
    return m_chat->chatID();
}

Chat *ChatsWindow::panelChat() const
{
    return m_services.panelChat ? m_services.panelChat() : nullptr;
}

void ChatsWindow::showPanel()
{
    if (m_services.showPanel)
        m_services.showPanel();
}

void ChatsWindow::newChat(bool archive)
{
    m_chat->reset(archive);
    m_model->setSelected(QUuid());
    m_model->askForComposer();
    Q_EMIT headingChanged();
}

void ChatsWindow::newFolder()
{
    m_library.createFolder(QString());
}

void ChatsWindow::select(const QString &chat)
{
    m_model->setSelectedText(chat);
}

QString ChatsWindow::displayTitle(const QString &chat) const
{
    const SavedChat *saved = m_library.chat(ChatsModel::id(chat));
    return saved ? m_library.title(*saved) : QString();
}

void ChatsWindow::commitRename(const QString &chat, const QString &title)
{
    const QUuid id = ChatsModel::id(chat);
    if (id.isNull() || m_model->renaming() != id)
        return;
    m_library.rename(id, title);
    m_model->setRenaming(QUuid());
}

void ChatsWindow::togglePin(const QString &chat)
{
    const QUuid id = ChatsModel::id(chat);
    if (!id.isNull())
        m_library.togglePin(id);
}

bool ChatsWindow::isPinned(const QString &chat) const
{
    return m_library.isPinned(ChatsModel::id(chat));
}

QVariantList ChatsWindow::moveTargets(const QString &chat) const
{
    const std::optional<ChatFolder> current = m_library.folderOf(ChatsModel::id(chat));
    QVariantList list;
    list << QVariantMap{{QStringLiteral("id"), QString()},
                        {QStringLiteral("name"), QStringLiteral("No Folder")},
                        {QStringLiteral("enabled"), current.has_value()}};
    for (const ChatFolder &folder : m_library.data().folders)
        list << QVariantMap{{QStringLiteral("id"), ChatsModel::text(folder.id)},
                            {QStringLiteral("name"), folder.name},
                            {QStringLiteral("enabled"), !current || current->id != folder.id}};
    return list;
}

void ChatsWindow::moveTo(const QString &chat, const QString &folder)
{
    const QUuid id = ChatsModel::id(chat);
    if (id.isNull())
        return;
    if (folder.isEmpty()) {
        m_library.move(id, std::nullopt);
        return;
    }
    const QUuid folderId = ChatsModel::id(folder);
    for (const ChatFolder &f : m_library.data().folders)
        if (f.id == folderId)
            m_library.move(id, f);
}

void ChatsWindow::moveToNewFolder(const QString &chat)
{
    const QUuid id = ChatsModel::id(chat);
    if (id.isNull())
        return;
    const ChatFolder folder = m_library.createFolder(QString());
    m_library.move(id, folder);
    m_model->setRenamingFolder(folder.id);
}

void ChatsWindow::deleteChat(const QString &chat)
{
    const QUuid id = ChatsModel::id(chat);
    const SavedChat *saved = m_library.chat(id);
    if (!saved)
        return;
    const QString shown = m_library.title(*saved);
    forget(id);
    const std::expected<QUuid, QString> deleted = m_library.deleteChat(id);
    if (!deleted) {
        setNotice(deleted.error());
        return;
    }
    setNotice(QString::fromUtf8("Deleted \u201c%1\u201d").arg(shown),
              deleted->isNull() ? std::nullopt : std::optional<QUuid>(*deleted));
}

void ChatsWindow::undoDelete()
{
    if (!m_undoEntry || m_undoing)
        return;
    m_undoing = true;
    const QUuid entry = *m_undoEntry;
    QPointer<ChatsWindow> self(this);
    auto run = [](QPointer<ChatsWindow> self, QUuid entry) -> QCoro::Task<void> {
        QCoro::Task<std::expected<int, QString>> undoing = self->m_library.undoDelete(entry);
        const std::expected<int, QString> result = co_await std::move(undoing);
        if (!self)
            co_return;
        self->m_undoing = false;
        if (result)
            self->setNotice(QString());
        else
            self->setNotice(result.error(), self->m_undoEntry);
    };
    (void)run(self, entry);
}

void ChatsWindow::dismissNotice()
{
    setNotice(QString());
}

void ChatsWindow::setNotice(const QString &text, std::optional<QUuid> undoEntry)
{
    m_notice = text;
    m_undoEntry = undoEntry;
    Q_EMIT noticeChanged();
}

void ChatsWindow::exportChat(const QString &chat)
{
    const SavedChat *found = m_library.chat(ChatsModel::id(chat));
    if (!found)
        return;
    const SavedChat saved = *found;
    const QString title = m_library.title(saved);
    QPointer<ChatsWindow> self(this);
    auto chosen = [self, saved, title](const QString &path) {
        if (!self || path.isEmpty())
            return;
        const auto written = writeChatMarkdown(path, chatMarkdown(saved, title));
        self->setNotice(written ? QString::fromUtf8("Exported \u201c%1\u201d").arg(title) : written.error());
    };
    const QString fileName = chatMarkdownFileName(title);
    if (m_services.chooseExportPath) {
        m_services.chooseExportPath(fileName, chosen);
        return;
    }
    // The documents folder, or the home folder where there is none.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Export as Markdown"), folder + QLatin1Char('/') + fileName,
                                   QStringLiteral("Markdown (*.md);;Text (*.txt)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("md"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString &path) { chosen(path); });
    dialog->open();
}

void ChatsWindow::commitFolderRename(const QString &folder, const QString &name)
{
    const QUuid id = ChatsModel::id(folder);
    if (id.isNull() || m_model->renamingFolder() != id)
        return;
    m_library.renameFolder(id, name);
    m_model->setRenamingFolder(QUuid());
}

QVariantList ChatsWindow::colorChoices(const QString &folder) const
{
    QString current;
    const QUuid id = ChatsModel::id(folder);
    for (const ChatFolder &f : m_library.data().folders)
        if (f.id == id)
            current = f.color;
    QVariantList list;
    for (const QString &color : ChatLibrary::palette())
        list << QVariantMap{{QStringLiteral("color"), color},
                            {QStringLiteral("name"), ChatLibrary::folderColorName(color)},
                            {QStringLiteral("checked"), color == current}};
    return list;
}

void ChatsWindow::recolorFolder(const QString &folder, const QString &color)
{
    m_library.recolorFolder(ChatsModel::id(folder), color);
}

void ChatsWindow::deleteFolder(const QString &folder)
{
    m_library.deleteFolder(ChatsModel::id(folder));
}

void ChatsWindow::setFolderExpanded(const QString &folder, bool expanded)
{
    // While a search runs every folder shows open; the user's choice waits for the search's end.
    if (!m_model->query().isEmpty())
        return;
    m_model->setCollapsed(ChatsModel::id(folder), !expanded);
}

void ChatsWindow::dropChats(const QString &folder, const QStringList &texts)
{
    const QUuid folderId = ChatsModel::id(folder);
    for (const ChatFolder &f : m_library.data().folders) {
        if (f.id != folderId)
            continue;
        for (const QString &text : texts) {
            const QUuid chat = QUuid::fromString(text.trimmed());
            if (!chat.isNull())
                m_library.move(chat, f);
        }
    }
}

void ChatsWindow::startWith(const QString &prompt)
{
    m_chat->setDraft(prompt);
    m_model->askForComposer();
}

void ChatsWindow::jumpToTurn(int index)
{
    const QList<TurnPtr> &turns = m_chat->turns();
    if (index >= 0 && index < turns.size())
        m_model->setJump(turns.at(index)->id());
}

int ChatsWindow::turnIndex(const QString &turn) const
{
    const QUuid id = ChatsModel::id(turn);
    const QList<TurnPtr> &turns = m_chat->turns();
    for (qsizetype i = 0; i < turns.size(); ++i)
        if (turns.at(i)->id() == id)
            return int(i);
    return -1;
}

void ChatsWindow::sendDraft()
{
    if (m_chat->isRunning() || m_chat->draft().trimmed().isEmpty())
        return;
    m_chat->send(std::nullopt);
}

void ChatsWindow::chooseAttachments()
{
    QPointer<Chat> chat(m_chat.get());
    auto chosen = [chat](const QStringList &paths) {
        if (chat && !paths.isEmpty())
            chat->setAttachments(ComposerRules::withAttachments(chat->attachments(), paths));
    };
    if (m_services.panel.chooseFiles) {
        m_services.panel.chooseFiles(chosen);
        return;
    }
    AttachDialog::open(std::move(chosen));
}

void ChatsWindow::removeAttachment(const QString &path)
{
    QStringList list = m_chat->attachments();
    list.removeAll(path);
    m_chat->setAttachments(list);
}

void ChatsWindow::saveFrame()
{
    if (!m_window || !m_services.settings)
        return;
    const QRect frame = m_window->geometry();
    m_services.settings->setValue(QString::fromLatin1(kFrameKey),
                                  QStringLiteral("%1 %2 %3 %4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()));
}

void ChatsWindow::restoreFrame()
{
    QRect frame;
    if (m_services.settings) {
        const QStringList parts = m_services.settings->stringValue(QString::fromLatin1(kFrameKey)).split(QLatin1Char(' '));
        if (parts.size() == 4)
            frame = QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    }
    if (frame.width() >= 860 && frame.height() >= 560) {
        for (QScreen *screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(frame)) {
                m_window->setGeometry(frame);
                return;
            }
        }
    }
    // No kept frame, or one on no connected screen: centred on the primary screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize size(std::min(1240, area.width()), std::min(820, area.height()));
        m_window->setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    }
}

bool ChatsWindow::takePaste()
{
    QString problem;
    const bool took = ComposerModel::attachLongPaste(chat(), problem);
    if (!problem.isEmpty())
        logLine(problem);
    return took && problem.isEmpty(); // a file that couldn't be written: the field pastes instead
}

} // namespace mivel
