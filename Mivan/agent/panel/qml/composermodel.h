#pragma once

// The composer's view model over the panel's Chat: whether the send button is ready, the
// mention picker for the "@" word being typed, the chips row, the depth, and the composer's
// operations (Return, Tab, the send/stop button, removing a chip).

#include "agent/chat/mentionsmodel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class Chat;
class PanelContext;

class ComposerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the panel's context.")
    Q_PROPERTY(bool sendReady READ sendReady NOTIFY sendChanged)
    Q_PROPERTY(bool running READ running NOTIFY sendChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY sendChanged)
    Q_PROPERTY(QString sendSymbol READ sendSymbol NOTIFY sendChanged)
    Q_PROPERTY(QString sendHelp READ sendHelp NOTIFY sendChanged)
    // The candidates for the "@" word at the end of the draft (Mivel.Agent's MentionPicker).
    Q_PROPERTY(QObject *mentions READ mentions CONSTANT)
    Q_PROPERTY(bool chipsShown READ chipsShown NOTIFY chipsChanged)
    // [{path, name, url}]
    Q_PROPERTY(QVariantList attachments READ attachmentRows NOTIFY chipsChanged)
    Q_PROPERTY(bool deep READ deep NOTIFY depthChanged)
    Q_PROPERTY(QString depthLabel READ depthLabel NOTIFY depthChanged)
    // Whether the depth changes anything for the engine that answers (not for a local or
    // OpenAI-compatible model, which answers with the model it was given).
    Q_PROPERTY(bool depthShown READ depthShown NOTIFY depthChanged)
    Q_PROPERTY(QString pasteProblem READ pasteProblem NOTIFY pasteProblemChanged)

public:
    explicit ComposerModel(PanelContext &context);

    [[nodiscard]] bool sendReady() const;
    [[nodiscard]] bool running() const;
    [[nodiscard]] bool sendEnabled() const { return running() || sendReady(); }
    [[nodiscard]] QString sendSymbol() const;
    [[nodiscard]] QString sendHelp() const;
    [[nodiscard]] MentionPickerModel *mentions() const { return m_mentions; }
    [[nodiscard]] bool chipsShown() const;
    [[nodiscard]] QVariantList attachmentRows() const;
    [[nodiscard]] bool deep() const;
    [[nodiscard]] QString depthLabel() const;

    // Return: closes history or automations, runs the first matching quick command, or sends
    // (a leading "/" taken off; "/" alone sends nothing).
    Q_INVOKABLE void submit();
    // Tab: picks the first mention candidate; false (Tab moves focus) when there is none.
    Q_INVOKABLE bool completeMention();
    // The send button: stops the running answer, else sends the draft as it is.
    Q_INVOKABLE void sendOrStop();
    Q_INVOKABLE void removeAttachment(const QString &path);
    // A paste into the field: a text longer than ComposerRules::kLongPaste is kept whole in a
    // text file of the data folder's "Pasted" folder and attached, and true says the field
    // must not take it; false lets the field paste as usual. A file that can't be written is
    // said in `pasteProblem` and nothing is pasted, so the field never blocks on it.
    Q_INVOKABLE bool takePaste();
    // Like takePaste, for a given text (the clipboard's, or one dropped on the field).
    bool takeLongText(const QString &text);
    // For every composer of a chat: `text` longer than ComposerRules::kLongPaste kept whole in a
    // file of the data folder's "Pasted" folder and attached to `chat`; false (and nothing
    // attached) for a shorter text. A file that can't be written is said in `problem`, and true
    // is still returned: the huge text never reaches a field.
    static bool attachLongText(Chat &chat, const QString &text, QString &problem);
    // attachLongText with the clipboard's text.
    static bool attachLongPaste(Chat &chat, QString &problem);
    [[nodiscard]] QString pasteProblem() const { return m_pasteProblem; }
    // The depth menu: [{title, checked}] for Deep and Fast; choosing sets the chat's depth.
    // What the depth changes with the engine that answers: the model and how long it thinks
    // (Claude), how long it thinks (Codex), or nothing.
    enum class DepthEffect { ModelAndThinking, Thinking, Nothing };
    [[nodiscard]] DepthEffect depthEffect() const;
    [[nodiscard]] bool depthShown() const { return depthEffect() != DepthEffect::Nothing; }
    // Deep, then Fast: {title, checked}; the models named only where the depth picks them.
    Q_INVOKABLE QVariantList depthMenu() const;
    Q_INVOKABLE void chooseDepth(int index);

Q_SIGNALS:
    void sendChanged();
    void chipsChanged();
    void depthChanged();
    void pasteProblemChanged();

private:
    PanelContext &m_context;
    MentionPickerModel *m_mentions;
    QString m_pasteProblem;
};

} // namespace mivel
