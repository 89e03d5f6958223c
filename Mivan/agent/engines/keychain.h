#pragma once

#include "platform/secretstore.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <expected>
#include <memory>
#include <optional>

namespace mivel {

// The secret-store service of the app's items: "com.mivan.assistant", or
// "com.mivan.assistant.test-run" in a test run (decided once, at first use).
[[nodiscard]] QString keychainServiceName();

// The accounts of the engine keys.
inline constexpr auto kAnthropicAccount = "anthropic";
inline constexpr auto kOpenAIAccount = "openai";
inline constexpr auto kGeminiAccount = "gemini";

// The stored secret of `account`; a NotFound failure when there
// is no item or it is empty. A store that cannot be reached is another failure, so callers can
// say so.
[[nodiscard]] QCoro::Task<std::expected<QString, SecretFailure>>
keychainValue(std::shared_ptr<SecretStore> store, QString account);

// Whether an item exists for `account` (an empty item counts).
[[nodiscard]] QCoro::Task<std::expected<bool, SecretFailure>> keychainHasItem(std::shared_ptr<SecretStore> store,
                                                                              QString account);

// Stores `value` for `account`, replacing an earlier one; an absent or empty value removes the
// item (removing an item that is not there succeeds).
[[nodiscard]] QCoro::Task<std::expected<void, SecretFailure>>
setKeychainValue(std::shared_ptr<SecretStore> store, QString account, std::optional<QString> value);

// Where an engine finds its API key: read again at every turn and health check, so a key
// saved in the settings window is used by the next turn.
struct ApiKeySource {
    std::shared_ptr<SecretStore> store;
    QString account;

    [[nodiscard]] QCoro::Task<std::expected<QString, SecretFailure>> read() const;
};

// How to give Mivel the API key of `account` ("anthropic", "openai", "gemini"): the settings
// window's AI tab, which stores it in the keyring.
[[nodiscard]] QString apiKeyHowTo(const QString &account);

// What an engine says when the secret store can't be reached, naming `what` ("Anthropic").
[[nodiscard]] QString keyringUnavailableFix();
[[nodiscard]] QString keyringUnavailableMessage(const QString &what);

} // namespace mivel
