#pragma once

// The AI tab's engines: which engine answers, its API key, models, the local Ollama server,
// smart routing, and whether the chosen engine is ready.
//
// Keys live in the desktop's keyring, never in the settings. A key is written only when the
// user edited its field: a keyring that is locked, refuses, or answers nothing reads as an
// empty field, and writing that back would delete every stored key. Return in a key field
// writes that field (an edited, emptied field removes its key); choosing another engine
// writes every field edited since the last write. Engine settings write through at once.

#include "agent/engines/engine.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace mivel {

class EngineSettings;

class EngineSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY enginesChanged)
    Q_PROPERTY(QString selectedRaw READ selectedRaw NOTIFY enginesChanged)
    Q_PROPERTY(QString openAIModel READ openAIModel NOTIFY enginesChanged)
    Q_PROPERTY(QString geminiModel READ geminiModel NOTIFY enginesChanged)
    Q_PROPERTY(QString ollamaURL READ ollamaURL NOTIFY enginesChanged)
    Q_PROPERTY(QString ollamaModel READ ollamaModel NOTIFY enginesChanged)
    Q_PROPERTY(bool smartRouting READ smartRouting NOTIFY enginesChanged)
    Q_PROPERTY(bool userMCP READ userMCP NOTIFY enginesChanged)
    Q_PROPERTY(QStringList ollamaChoices READ ollamaChoices NOTIFY ollamaModelsChanged)
    Q_PROPERTY(QString ollamaProblem READ ollamaProblem NOTIFY ollamaProblemChanged)
    Q_PROPERTY(QString mcpNote READ mcpNote NOTIFY enginesChanged)
    Q_PROPERTY(bool healthShown READ healthShown NOTIFY healthChanged)
    Q_PROPERTY(bool healthReady READ healthReady NOTIFY healthChanged)
    Q_PROPERTY(QString healthText READ healthText NOTIFY healthChanged)
    Q_PROPERTY(QString keyringNote READ keyringNote NOTIFY keysChanged)
    Q_PROPERTY(QString header READ header CONSTANT)
    Q_PROPERTY(QString footer READ footer CONSTANT)

public:
    explicit EngineSection(EngineSettings &engines, QObject *parent = nullptr);
    ~EngineSection() override;

    [[nodiscard]] static QStringList kindLabels();
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] QString selectedRaw() const;
    [[nodiscard]] QString openAIModel() const;
    [[nodiscard]] QString geminiModel() const;
    [[nodiscard]] QString ollamaURL() const;
    [[nodiscard]] QString ollamaModel() const;
    [[nodiscard]] bool smartRouting() const;
    [[nodiscard]] bool userMCP() const;
    // "None" (the empty model), then the server's models in its order.
    [[nodiscard]] QStringList ollamaChoices() const;
    [[nodiscard]] QString mcpNote() const;
    // What is wrong with the Ollama address last typed (it wasn't kept); empty when it was kept.
    [[nodiscard]] QString ollamaProblem() const { return m_ollamaProblem; }
    // Why `text` can't be an Ollama address; none when it can (http or https, a host, no spaces,
    // at most kLongestAddress characters).
    [[nodiscard]] static std::optional<QString> addressProblem(const QString &text);
    static constexpr qsizetype kLongestAddress = 2048;
    // The longest model name kept.
    static constexpr qsizetype kLongestModel = 200;
    [[nodiscard]] bool healthShown() const { return m_health.has_value(); }
    [[nodiscard]] bool healthReady() const { return m_health && m_health->ready; }
    [[nodiscard]] QString healthText() const;
    [[nodiscard]] QString keyringNote() const { return m_keyringNote; }
    [[nodiscard]] static QString header();
    [[nodiscard]] static QString footer();

    // The key field's text for "anthropic", "openai" or "gemini" (what was read, or typed).
    [[nodiscard]] Q_INVOKABLE QString key(const QString &account) const;
    // The user typed in a key field.
    Q_INVOKABLE void editKey(const QString &account, const QString &text);
    // Return in a key field: writes that field when it was edited, then checks the engine.
    Q_INVOKABLE void saveKey(const QString &account);
    Q_INVOKABLE void selectIndex(int index);
    Q_INVOKABLE void setOpenAIModel(const QString &model);
    Q_INVOKABLE void setGeminiModel(const QString &model);
    Q_INVOKABLE void setOllamaURL(const QString &url);
    Q_INVOKABLE void setOllamaModel(const QString &model);
    Q_INVOKABLE void setSmartRouting(bool on);
    Q_INVOKABLE void setUserMCP(bool on);
    // The section came on screen: keys read again (unless being edited), a health check, the
    // Ollama models.
    Q_INVOKABLE void shown();

    // Done when the keys read at the start or at `shown` are in.
    [[nodiscard]] QCoro::Task<void> keysLoaded();
    // Done when every key write started so far has finished.
    [[nodiscard]] QCoro::Task<void> writesDone();

    static inline const QStringList kAccounts{QStringLiteral("anthropic"), QStringLiteral("openai"),
                                              QStringLiteral("gemini")};

Q_SIGNALS:
    void enginesChanged();
    void keysChanged();
    void healthChanged();
    void ollamaModelsChanged();
    void ollamaProblemChanged();
    void keysRead();
    void writesFinished();

private:
    struct Field {
        QString text;
        bool edited = false; // typed since it was read or last written
    };
    static QCoro::Task<void> readKeys(QPointer<EngineSection> self);
    static QCoro::Task<void> writeKeys(QPointer<EngineSection> self, QList<std::pair<QString, QString>> writes);
    static QCoro::Task<void> checkHealth(QPointer<EngineSection> self);
    static QCoro::Task<void> loadModels(QPointer<EngineSection> self, QString url);
    void writeEdited(const QStringList &accounts);
    // A handle for a request about to start, cancelled when the section goes; endRequest() forgets it.
    std::shared_ptr<RunHandle> startRequest();
    void endRequest(const std::shared_ptr<RunHandle> &handle);

    EngineSettings &m_engines;
    QHash<QString, Field> m_keys;
    QString m_keyringNote;
    std::optional<EngineHealth> m_health;
    QStringList m_ollamaModels;
    QString m_ollamaProblem;
    int m_reading = 0;
    int m_writing = 0;
    int m_healthTicket = 0;
    QTimer m_recheck; // one health check after a burst of engine-setting changes
    int m_modelsTicket = 0;
    std::vector<std::shared_ptr<RunHandle>> m_requests; // health checks and model reads running
};

} // namespace mivel
