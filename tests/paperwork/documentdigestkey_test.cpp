// The digest key in the secret store (the in-memory double): made once, then the same key on
// every start; a store that answers nothing gives no key, and nothing is written.

#include "paperwork/documentdigestkey.h"

#include "platform/memorysecretstore.h"
#include "support/coro.h"

#include <gtest/gtest.h>

using namespace mivel;
using mivel::test::await;

TEST(DocumentDigestKey, MadeOnceAndKeptInTheSecretStore)
{
    MemorySecretStore secrets;
    const auto first = await(loadDocumentDigestKey(secrets));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes.size(), 32);
    const QString item = QStringLiteral("%1/%2").arg(kDocumentKeyService, kDocumentKeyAccount);
    ASSERT_TRUE(secrets.items().contains(item));
    EXPECT_EQ(secrets.items().value(item), QString::fromLatin1(first->bytes.toHex()));
    const auto again = await(loadDocumentDigestKey(secrets));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes, first->bytes) << "the stored key, not a new one";

    MemorySecretStore other;
    const auto elsewhere = await(loadDocumentDigestKey(other));
    ASSERT_TRUE(elsewhere);
    EXPECT_NE(elsewhere->bytes, first->bytes) << "random, not a fixed word";
}

TEST(DocumentDigestKey, NoSecretServiceNoKey)
{
    MemorySecretStore secrets;
    secrets.setUnavailable(true);
    EXPECT_FALSE(await(loadDocumentDigestKey(secrets)));
    secrets.setUnavailable(false);
    EXPECT_TRUE(secrets.items().isEmpty());
}

TEST(DocumentDigestKey, ReadingAloneMakesNone)
{
    MemorySecretStore secrets;
    EXPECT_FALSE(await(loadDocumentDigestKey(secrets, KeyMaking::Never)));
    EXPECT_TRUE(secrets.items().isEmpty()) << "nothing written at a start with no documents";
    const auto made = await(loadDocumentDigestKey(secrets));
    ASSERT_TRUE(made);
    const auto read = await(loadDocumentDigestKey(secrets, KeyMaking::Never));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, made->bytes);
}
