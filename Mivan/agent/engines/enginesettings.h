#pragma once

#include "agent/engines/engine.h"
#include "agent/engines/toolhost.h"

#include "platform/secretstore.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

#include <memory>

namespace mivel {

class SettingsStore;

// The user's choice of AI engine and the settings that go with it, kept in the settings store;
// and the factory of every engine the app uses. Lives on the main thread; engines it builds
// run their requests on that thread too.
class EngineSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Kind selected READ selected WRITE setSelected NOTIFY changed)
    Q_PROPERTY(QString openAIModel READ openAIModel WRITE setOpenAIModel NOTIFY changed)
    Q_PROPERTY(QString geminiModel READ geminiModel WRITE setGeminiModel NOTIFY changed)
    Q_PROPERTY(QString ollamaURL READ ollamaURL WRITE setOllamaURL NOTIFY changed)
    Q_PROPERTY(QString ollamaModel READ ollamaModel WRITE setOllamaModel NOTIFY changed)
    Q_PROPERTY(bool smartRouting READ smartRouting WRITE setSmartRouting NOTIFY changed)
    Q_PROPERTY(bool userMCP READ userMCP WRITE setUserMCP NOTIFY changed)
    Q_PROPERTY(QString anthropicBase READ anthropicBase WRITE setAnthropicBase NOTIFY changed)
    Q_PROPERTY(QString openAIBase READ openAIBase WRITE setOpenAIBase NOTIFY changed)
    Q_PROPERTY(QString geminiBase READ geminiBase WRITE setGeminiBase NOTIFY changed)

public:
    // Declared order is the order of allKinds(); the raw value is the stored text.
    enum class Kind { ClaudeCode, Codex, Anthropic, OpenAI, Gemini, Ollama };
    Q_ENUM(Kind)

    // How much a background turn asks of the model.
    enum class Workload { Light, Full };

    struct Background {
        EnginePtr engine;
        QString model;
    };

    // The built-in addresses of the hosted services and of a local Ollama server.
    static constexpr auto kDefaultAnthropicBase = "https://api.anthropic.com";
    static constexpr auto kDefaultOpenAIBase = "https://api.openai.com";
    static constexpr auto kDefaultGeminiBase = "https://generativelanguage.googleapis.com";
    static constexpr auto kDefaultOllamaURL = "http://localhost:11434";

    // The app's one is made by the composition root over its settings and the desktop's keyring.
    EngineSettings(SettingsStore &store, std::shared_ptr<SecretStore> secrets, QObject *parent = nullptr);
    ~EngineSettings() override;

    [[nodiscard]] static QList<Kind> allKinds();
    [[nodiscard]] static QString rawValue(Kind kind);
    // "claudeCode", "codex", ...; anything else (or nothing) reads as ClaudeCode.
    [[nodiscard]] static Kind kindFromRaw(const QString &raw);

    [[nodiscard]] Kind selected() const { return m_selected; }
    [[nodiscard]] QString openAIModel() const { return m_openAIModel; }
    [[nodiscard]] QString geminiModel() const { return m_geminiModel; }
    [[nodiscard]] QString ollamaURL() const { return m_ollamaURL; }
    [[nodiscard]] QString ollamaModel() const { return m_ollamaModel; }
    [[nodiscard]] bool smartRouting() const { return m_smartRouting; }
    [[nodiscard]] bool userMCP() const { return m_userMCP; }
    [[nodiscard]] QString anthropicBase() const { return m_anthropicBase; }
    [[nodiscard]] QString openAIBase() const { return m_openAIBase; }
    [[nodiscard]] QString geminiBase() const { return m_geminiBase; }

    // Setters write the settings store every time (also when the value is the same) and
    // announce a change only when the value changed.
    void setSelected(Kind kind);
    void setOpenAIModel(const QString &model);
    void setGeminiModel(const QString &model);
    void setOllamaURL(const QString &url);
    void setOllamaModel(const QString &model);
    void setSmartRouting(bool on);
    void setUserMCP(bool on);
    void setAnthropicBase(const QString &base);
    void setOpenAIBase(const QString &base);
    void setGeminiBase(const QString &base);

    // What the hosted engines run tools with (the composition root installs the real one).
    void setToolHost(std::shared_ptr<ToolHost> tools);
    [[nodiscard]] std::shared_ptr<SecretStore> secretStore() const { return m_secrets; }
    [[nodiscard]] QNetworkAccessManager *networkSession() { return &m_session; }

    // The engine of `kind`, built from the current settings.
    [[nodiscard]] EnginePtr makeEngine(Kind kind) const;
    // The engine for the first turn of a new conversation: the local Ollama model for a simple
    // question when smart routing is on, else the selected engine.
    [[nodiscard]] EnginePtr routedEngine(const QString &prompt) const;
    // The engine and model for work done without the user.
    [[nodiscard]] Background backgroundEngine(Workload workload) const;
    // The engine whose id is `id` ("claude", "anthropic", ...), to continue a conversation on
    // the engine that holds its session; none when no engine has that id.
    [[nodiscard]] EnginePtr engine(const QString &id) const;

Q_SIGNALS:
    void changed();

private:
    template<class T>
    void store(T &field, const T &value, const char *key);
    [[nodiscard]] EnginePtr makeHttpEngine(Kind kind, const std::optional<QString> &modelOverride) const;

    SettingsStore &m_store;
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<ToolHost> m_tools;
    mutable QNetworkAccessManager m_session; // the one HTTP session of the engines

    Kind m_selected = Kind::ClaudeCode;
    QString m_openAIModel;
    QString m_geminiModel;
    QString m_ollamaURL;
    QString m_ollamaModel;
    bool m_smartRouting = false;
    bool m_userMCP = false;
    QString m_anthropicBase;
    QString m_openAIBase;
    QString m_geminiBase;
};

} // namespace mivel
