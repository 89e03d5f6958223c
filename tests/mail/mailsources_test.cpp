// Attachments in local mail: which parts count, read with GMime from messages built by hand and
// by Python's email package.

#include "mail/mailsources.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::mailsources;

namespace {

const QSet<QString> kWanted = readerKinds();

QByteArray part(const QByteArray &headers, const QByteArray &body)
{
    return "--b\r\n" + headers + "\r\n\r\n" + body + "\r\n";
}

QByteArray message(const QList<QByteArray> &parts)
{
    QByteArray text = "From: a@b\r\nSubject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    for (const QByteArray &p : parts)
        text += p;
    return text + "--b--\r\n";
}

QByteArray image(qsizetype size)
{
    return QByteArray(size, 'x').toBase64();
}

QStringList names(const QList<Attachment> &list)
{
    QStringList out;
    for (const Attachment &a : list)
        out << a.name;
    return out;
}

// The bytes of a message made by Python's email package from `script` (which sets `m`).
QByteArray python(const QString &script)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"), QStringLiteral("import sys, email.message, email.policy\n") + script
                                             + QStringLiteral("\nsys.stdout.buffer.write(bytes(m))")});
    process.waitForFinished(30000);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

} // namespace

TEST(MailSources, ImagesAreTakenOnlyAsRealAttachments)
{
    const QByteArray source = message({
        part("Content-Type: image/png\r\nContent-Transfer-Encoding: base64", image(20000)),
        part("Content-Type: image/png; name=big.png\r\nContent-Transfer-Encoding: base64", image(30000)),
        part("Content-Type: image/jpeg\r\nContent-ID: <logo>\r\nContent-Transfer-Encoding: base64", image(50000)),
        part("Content-Type: image/jpeg\r\nContent-Disposition: inline; filename=photo.jpg\r\n"
             "Content-Transfer-Encoding: base64",
             image(80000)),
        part("Content-Type: application/pdf\r\nContent-Disposition: inline; filename=a.pdf\r\n"
             "Content-Transfer-Encoding: base64",
             QByteArray("%PDF-1.7 x").toBase64()),
        part("Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=fake.pdf\r\n"
             "Content-Transfer-Encoding: base64",
             QByteArray("<html>").toBase64()),
        part("Content-Type: application/octet-stream; name=noext", QByteArray("%PDF-1.4")),
    });
    const auto found = attachmentsInSource(source, kWanted, kMaxAttachments);
    EXPECT_EQ(names(found), (QStringList{"big.png", "a.pdf"}));
    EXPECT_EQ(found.first().data.size(), 30000);
}

TEST(MailSources, NamesAndTextAsTheMessageDeclaresThem)
{
    const QByteArray csv = "name,amount\r\n--\r\nContent-Type: application/pdf\r\nlast,3\r\n";
    const QByteArray source = message({
        part("Content-Type: text/plain\r\n", "Content-Type: application/pdf; name=fake.pdf\r\n\r\n%PDF-1.4 in a body"),
        part("Content-Type: text/csv\r\nContent-Disposition: attachment;\r\n filename*=UTF-8''K%C3%A4se%20Liste.csv",
             csv),
        part("Content-Type: application/pdf; name=\"a;b.pdf\"\r\nContent-Transfer-Encoding: quoted-printable",
             "%PDF-1.4 caf=C3=A9 =\r\njoined"),
        part("Content-Type: application/pdf; name=\"../../etc/passwd.pdf\"", "%PDF"),
        part("Content-Type: application/pdf", "%PDF-2"),
    });
    const auto found = attachmentsInSource(source, kWanted, kMaxAttachments);
    ASSERT_EQ(names(found), (QStringList{QString::fromUtf8("Käse Liste.csv"), "a;b.pdf", "_.._etc_passwd.pdf",
                                         "attachment.pdf"}));
    // A "--" line and a header-like line inside the CSV are data, not a boundary or a part.
    EXPECT_EQ(found.at(0).data, csv);
    EXPECT_EQ(found.at(1).data, QByteArray("%PDF-1.4 caf\xC3\xA9 joined"));
}

TEST(MailSources, AtMostTheMaximumAndNestedMailIncluded)
{
    const QByteArray source = python(QStringLiteral(R"(
m = email.message.EmailMessage()
m["Subject"] = "many"
m.set_content("x")
for i in range(8):
    m.add_attachment(b"%PDF-1.4 " + bytes([48 + i]), maintype="application", subtype="pdf", filename="f%d.pdf" % i)
)"));
    const auto found = attachmentsInSource(source, kWanted, kMaxAttachments);
    EXPECT_EQ(names(found), (QStringList{"f0.pdf", "f1.pdf", "f2.pdf", "f3.pdf", "f4.pdf", "f5.pdf"}));
    EXPECT_TRUE(attachmentsInSource(source, {}, kMaxAttachments).isEmpty());

    const QByteArray forwarded = python(QStringLiteral(R"(
inner = email.message.EmailMessage()
inner["Subject"] = "ticket"
inner.set_content("x")
inner.add_attachment(b"pass", maintype="application", subtype="vnd.apple.pkpass", filename="=?utf-8?q?Fl=C3=BCg?=")
m = email.message.EmailMessage()
m["Subject"] = "Fwd: ticket"
m.set_content("see below")
m.add_attachment(inner)
)"));
    const auto nested = attachmentsInSource(forwarded, kWanted, kMaxAttachments);
    ASSERT_EQ(nested.size(), 1);
    EXPECT_EQ(nested.first().name, QString::fromUtf8("Flüg.pkpass"));
}

TEST(MailSources, WantedAttachmentFromAService)
{
    struct Case {
        const char *name;
        const char *type;
        QByteArray data;
        const char *kept; // nullptr: not kept
    };
    const Case cases[] = {
        {"STATEMENT.PDF", "application/octet-stream", "x", "STATEMENT.PDF"},
        {"bill", "application/pdf", "x", "bill.pdf"},
        {"", "application/pdf", "x", "attachment.pdf"},
        {"scan.tiff", "application/pdf", "x", "scan.tiff.pdf"},
        {"blob", "application/octet-stream", QByteArray(500, ' ') + "%PDF-1.4", "blob.pdf"},
        {"blob", "application/octet-stream", QByteArray(1100, ' ') + "%PDF-1.4", nullptr},
        {"logo.gif", "image/gif", "GIF89a", nullptr},
        {"a/../b.csv", "text/csv", "x", "a_.._b.csv"},
    };
    // A name past 200 characters is cut to 200, keeping its extension; a "dot" far into it is no
    // extension, and never leaves a hidden name.
    const QString longName = QString(250, u'a') + QStringLiteral(".PDF");
    const QString longDotted = QStringLiteral("x.") + QString(250, u'b');
    struct Long {
        QString name;
        QString kept;
    };
    for (const Long &c : {Long{longName, QString(196, u'a') + QStringLiteral(".PDF")},
                          Long{longDotted, (QStringLiteral("x.") + QString(198, u'b')) + QStringLiteral(".csv")}}) {
        const auto kept = wantedAttachment(c.name, QStringLiteral("text/csv"), "x", kWanted);
        EXPECT_EQ(kept ? kept->name : QStringLiteral("(none)"), c.kept) << c.name.left(4).toStdString();
    }
    for (const Case &c : cases) {
        const auto kept = wantedAttachment(QString::fromUtf8(c.name), QString::fromUtf8(c.type), c.data, kWanted);
        if (!c.kept)
            EXPECT_FALSE(kept) << c.name;
        else
            EXPECT_EQ(kept ? kept->name : QStringLiteral("(none)"), QString::fromUtf8(c.kept));
    }
}
