#pragma once

// The General tab's own rows: the login item, the user's standing instructions, the saved chat
// history and the two permissions. Each control writes its one setting when the user changes
// it and nothing else; the instructions follow a change made elsewhere (another window, the
// facts tools) while no edit of the user's own is waiting.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>

namespace mivel {

class AccessibilityStatus;
struct PermissionSources;
class ChatArchive;
class LoginItem;
class SettingsStore;
class Trash;
class UndoJournal;

class GeneralSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loginEnabled READ loginEnabled NOTIFY loginEnabledChanged)
    Q_PROPERTY(QString instructions READ instructions NOTIFY instructionsChanged)
    Q_PROPERTY(QString instructionsProblem READ instructionsProblem NOTIFY instructionsChanged)
    Q_PROPERTY(int chatCount READ chatCount NOTIFY chatCountChanged)
    Q_PROPERTY(QString chatCountText READ chatCountText NOTIFY chatCountChanged)
    Q_PROPERTY(QString clearResult READ clearResult NOTIFY chatCountChanged)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY permissionsChanged)
    Q_PROPERTY(bool screenGranted READ screenGranted NOTIFY permissionsChanged)
    Q_PROPERTY(bool permissionsShown READ permissionsShown CONSTANT)
    // The permission rows, in this desktop's words: {id, title, detail, granted, note, action};
    // `action` is the button's label, empty when there is nothing to do.
    Q_PROPERTY(QVariantList permissions READ permissions NOTIFY permissionsChanged)

public:
    struct Services {
        SettingsStore *settings = nullptr;
        LoginItem *loginItem = nullptr;
        ChatArchive *chats = nullptr;
        Trash *trash = nullptr;          // cleared chats go here, so Undo can bring them back
        UndoJournal *journal = nullptr;
        AccessibilityStatus *accessibility = nullptr; // none: no Accessibility row
        std::function<bool()> screenAllowed;          // none: no Screen Recording row
        std::function<void()> requestScreen;
    };

    explicit GeneralSettings(Services services, QObject *parent = nullptr);

    [[nodiscard]] bool loginEnabled() const { return m_loginEnabled; }
    [[nodiscard]] QString instructions() const { return m_instructions; }
    [[nodiscard]] int chatCount() const { return m_chatCount; }
    [[nodiscard]] QString chatCountText() const;
    [[nodiscard]] QString clearResult() const { return m_clearResult; }
    [[nodiscard]] bool accessibilityGranted() const;
    [[nodiscard]] bool screenGranted() const;
    [[nodiscard]] bool permissionsShown() const { return m_services.accessibility || bool(m_services.screenAllowed); }

    // The switch: sets the login item, then shows what the login item now is.
    Q_INVOKABLE void setLoginEnabled(bool on);
    // The editor, on every change: the whole text, as typed. Text longer than
    // kLongestInstructions isn't kept (what was kept last stays) and `instructionsProblem` says so.
    Q_INVOKABLE void setInstructions(const QString &text);
    [[nodiscard]] QString instructionsProblem() const { return m_instructionsProblem; }
    // Added to every request: a few paragraphs at most.
    static constexpr qsizetype kLongestInstructions = 2000;
    // After the user confirmed: every saved chat goes to the Trash, one Undo entry each.
    Q_INVOKABLE void clearChatHistory();
    [[nodiscard]] QVariantList permissions() const;

    Q_INVOKABLE void allowAccessibility();
    Q_INVOKABLE void allowScreen();
    // A row's button: "accessibility" or "screen".
    Q_INVOKABLE void allow(const QString &id);
    // Reads the chat count and the permissions again (the window came on screen).
    Q_INVOKABLE void refresh();

    static constexpr auto kInstructionsKey = "customInstructions";

Q_SIGNALS:
    void loginEnabledChanged();
    void instructionsChanged();
    void chatCountChanged();
    void permissionsChanged();

private:
    [[nodiscard]] PermissionSources sources() const;

    Services m_services;
    bool m_loginEnabled = false;
    QString m_instructions;
    QString m_instructionsProblem;
    int m_chatCount = 0;
    QString m_clearResult;
    bool m_writing = false;
};

} // namespace mivel
