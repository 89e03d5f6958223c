// The mail header value: its JSON form, its two identities and the two list operations.

#include "mail/mailheader.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace mivel;

namespace {

MailHeader local(qint64 id, qint64 box, QString messageID, qint64 at)
{
    return MailHeader{MailHeader::Local{id, box}, std::move(messageID), QStringLiteral("s"), QStringLiteral("f"),
                      QDateTime::fromSecsSinceEpoch(at, QTimeZone::utc())};
}

json::Result<MailHeader> decode(const char *text)
{
    return json::Codec<MailHeader>::decode(QJsonDocument::fromJson(text).object(), json::Options{});
}

} // namespace

TEST(MailHeader, DecodesTheJsonFormAndRefusesBrokenOnes)
{
    struct Case {
        const char *json;
        const char *id; // nullptr: refused
    };
    const Case cases[] = {
        {R"({"local":12,"box":0,"received":5})", "local:0:12"},
        {R"({"gmail":"abc","local":1,"received":5})", "gmail:abc"},
        {R"({"gmail":null,"local":3,"box":7,"received":5})", "local:7:3"},
        {R"({"local":12,"received":5})", nullptr},
        {R"({"local":"12","box":0,"received":5})", nullptr},
        {R"({"gmail":4,"received":5})", nullptr},
        {R"({"local":1,"box":1})", nullptr},
        {R"({"local":1,"box":1,"subject":3,"received":5})", nullptr},
    };
    for (const Case &c : cases) {
        const auto header = decode(c.json);
        if (!c.id) {
            EXPECT_FALSE(header) << c.json;
            continue;
        }
        ASSERT_TRUE(header) << c.json << " " << header.error().toStdString();
        EXPECT_EQ(header->id(), QString::fromUtf8(c.id)) << c.json;
        EXPECT_TRUE(header->subject.isEmpty());
    }
}

TEST(MailHeader, RoundTripsThroughJson)
{
    const MailHeader headers[] = {
        local(12, 3, QStringLiteral("<a@b>"), 1700000000),
        MailHeader{MailHeader::Gmail{QStringLiteral("me@x.org/18c")}, QString(), QStringLiteral("Über"),
                   QStringLiteral("A <a@b>"), QDateTime::fromSecsSinceEpoch(1, QTimeZone::utc())},
    };
    for (const MailHeader &header : headers) {
        const auto encoded = json::Codec<MailHeader>::encode(header, json::Options{});
        ASSERT_TRUE(encoded);
        const auto decoded = json::Codec<MailHeader>::decode(*encoded, json::Options{});
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, header);
    }
}

TEST(MailHeader, MessageKeyIgnoresBracketsBlanksAndCase)
{
    EXPECT_EQ(local(1, 1, QStringLiteral(" \t<ABC@Example.ORG> "), 0).messageKey(), QStringLiteral("abc@example.org"));
    EXPECT_EQ(local(1, 2, QStringLiteral("<>"), 0).messageKey(), QStringLiteral("local:2:1"));
    EXPECT_EQ(local(1, 2, QString(), 0).messageKey(), QStringLiteral("local:2:1"));
}

TEST(MailHeader, RepeatsAreRemovedAfterSortingNewestFirst)
{
    const QList<MailHeader> headers = {
        local(1, 1, QStringLiteral("<x@y>"), 100), local(2, 2, QStringLiteral("<X@Y> "), 300),
        local(3, 1, QString(), 200), local(4, 1, QString(), 200), local(3, 1, QString(), 50),
    };
    const QList<MailHeader> kept = MailHeader::deduplicated(MailHeader::newestFirst(headers));
    QStringList ids;
    for (const MailHeader &h : kept)
        ids << h.id();
    // The later copy of a repeated message stays; equal times keep their order.
    EXPECT_EQ(ids, (QStringList{"local:2:2", "local:1:3", "local:1:4"}));
}
