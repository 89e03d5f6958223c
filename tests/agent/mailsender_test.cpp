// The sender address taken out of a mail header's sender text, including the address forms of
// RFC 5322's appendix A, read the way the mail reading relies on (after the last "<" only).
#include "agent/tools/mailsender.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

struct Case {
    const char16_t *sender;
    const char16_t *address;
};

} // namespace

TEST(SenderAddress, ReadsWhatFollowsTheLastAngleBracket)
{
    const Case cases[] = {
        // display name and bracketed address
        {u"John Doe <JDoe@Machine.Example>", u"jdoe@machine.example"},
        {u"\"Joe Q. Public\" <john.q.public@example.com>", u"john.q.public@example.com"},
        {u"\"Doe, John\" <jdoe@example.org>", u"jdoe@example.org"},
        // a "<" inside the display name comes before the address's own
        {u"\"a<b\" <Real@Example.org>", u"real@example.org"},
        // several bracketed addresses: the last one
        {u"Mary Smith <mary@x.test>, jdoe@example.org, Who? <one@y.test>", u"one@y.test"},
        // bare addresses, lists of them not split
        {u"  Pete@Silly.Example\t", u"pete@silly.example"},
        {u"a@b.c, D@E.F", u"a@b.c, d@e.f"},
        // what follows ">" stays, and the ">" with it
        {u"Pete <pete@silly.test> (A comment)", u"pete@silly.test> (a comment)"},
        // an unclosed bracket
        {u"Ann <ann@example.org", u"ann@example.org"},
        // quotes, tabs and line breaks around a bare address
        {u"\"\r\n bob@example.org\t\"", u"bob@example.org"},
        // other white space is not trimmed
        {u"\u00a0bob@example.org\u000c", u"\u00a0bob@example.org\u000c"},
        {u"\u000bbob@example.org", u"\u000bbob@example.org"},
        // no address at all
        {u"Undisclosed Recipients", u"undisclosed recipients"},
        // nothing left
        {u"", u""},
        {u" <>\"\t\r\n", u""},
        {u"Someone <", u""},
        {u"Two <<", u""},
        // every letter in lower case, beyond ASCII too
        {u"ÉLODIE <ÉLODIE@ÖRN.EXAMPLE>", u"élodie@örn.example"},
        {u"<ΣΟΦΙΑ@ΠΑΡΑΔΕΙΓΜΑ.GR>", u"σοφια@παραδειγμα.gr"},
        // the default mapping of each character on its own, whatever the locale: "İ" becomes
        // "i" and a combining dot, and a final capital sigma gives "σ"
        {u"<İ@X.TR>", u"i\u0307@x.tr"},
        {u"<ΟΔΟΣ@X.GR>", u"οδοσ@x.gr"},
    };
    for (const Case &c : cases) {
        const QString sender = QString::fromUtf16(c.sender);
        EXPECT_EQ(senderAddress(sender), QString::fromUtf16(c.address)) << sender.toStdString();
    }
}
