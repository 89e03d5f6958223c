// Engine keys in the secret store, and the smart-routing test.
#include "agent/engines/keychain.h"
#include "agent/engines/smartrouting.h"

#include "app/environment.h"
#include "platform/memorysecretstore.h"
#include "support/coro.h"

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::await;

TEST(Keychain, SaveReplaceAndRemove)
{
    auto store = std::make_shared<MemorySecretStore>();
    EXPECT_FALSE(await(keychainHasItem(store, "openai")).value());
    EXPECT_EQ(await(keychainValue(store, "openai")).error().kind, SecretFailure::Kind::NotFound);

    ASSERT_TRUE(await(setKeychainValue(store, "openai", QStringLiteral("sk-1"))));
    EXPECT_EQ(await(keychainValue(store, "openai")).value(), "sk-1");
    ASSERT_TRUE(await(setKeychainValue(store, "openai", QStringLiteral("sk-2"))));
    EXPECT_EQ(await(keychainValue(store, "openai")).value(), "sk-2");
    EXPECT_EQ(store->items().size(), 1);

    ASSERT_TRUE(await(setKeychainValue(store, "openai", QString())));
    EXPECT_FALSE(await(keychainHasItem(store, "openai")).value());
    EXPECT_TRUE(await(setKeychainValue(store, "openai", std::nullopt))); // removing twice is fine
}

TEST(Keychain, ItemsLiveUnderTheServiceOfTheRunKind)
{
    auto store = std::make_shared<MemorySecretStore>();
    ASSERT_TRUE(await(setKeychainValue(store, "anthropic", QStringLiteral("key"))));
    const QString expected = isTestRun() ? "com.mivan.assistant.test-run" : "com.mivan.assistant";
    EXPECT_EQ(keychainServiceName(), expected);
    EXPECT_TRUE(store->items().contains(expected + "/anthropic"));
}

TEST(Keychain, AMissingSecretServiceIsAFailureNotAMissingKey)
{
    auto store = std::make_shared<MemorySecretStore>();
    store->setUnavailable(true);
    EXPECT_EQ(await(keychainValue(store, "gemini")).error().kind, SecretFailure::Kind::Unavailable);
    EXPECT_FALSE(await(setKeychainValue(store, "gemini", QStringLiteral("k"))));
}

TEST(SmartRouting, SimplePrompts)
{
    struct Case {
        QString prompt;
        bool simple;
    };
    const QList<Case> cases{
        {"Where is my passport scan?", true},
        {"where is the draft for Anna", false}, // "draft"
        {"open Safari and then find flights", false},
        {"Hey mivan, could you show me yesterday's photos", true},
        {"hey mivan, please show me my files", true},
        {"heymivan show me", false},
        {"show me why it failed", false},
        {"show me\nmy files", false},
        {"\n\nshow me my files\n", true},
        {"what's the time", true},
        {"open the downloads", true},
        {"opening hours of the bakery", false}, // "open " needs its blank
        {"find every invoice", false},          // "every "
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isSimplePrompt(c.prompt), c.simple) << c.prompt.toStdString();
}

TEST(SmartRouting, NinetyCharactersAtMost)
{
    const QString start = QStringLiteral("where is ");
    const QString exactly90 = start + QString(90 - start.size(), QLatin1Char('x'));
    EXPECT_TRUE(isSimplePrompt(exactly90));
    EXPECT_FALSE(isSimplePrompt(exactly90 + QLatin1Char('x')));
    // Characters are what the user sees: an emoji with a skin tone is one.
    QString emoji = start + QString(90 - start.size() - 10, QLatin1Char('x'));
    for (int i = 0; i < 10; ++i)
        emoji += QStringLiteral("\U0001F44D\U0001F3FD");
    ASSERT_GT(emoji.size(), 90);
    EXPECT_TRUE(isSimplePrompt(emoji));
}
