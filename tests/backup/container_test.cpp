// The backup file itself: the standard answers of its cryptography (checked against the openssl
// command and Python's cryptography), the writer's records, the reader's checks of damaged and
// forged files, and an independent Python reader and writer opening each other's backups.

#include "backup/backupformat.h"
#include "backup/backupreader.h"
#include "backup/backupwriter.h"
#include "backup/lzfse/lzfse.h"
#include "backup/settingsplist.h"
#include "backuptestutil.h"
#include "support/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mivel;
using namespace mivel::test;
using namespace mivel::backupformat;

namespace {

QString peerScript()
{
    return QStringLiteral(MIVEL_BACKUP_TEST_DIR "/backup_peer.py");
}

QString openssl(const QStringList &args)
{
    const Ran r = run(QStringLiteral("openssl"), args);
    return QString::fromLatin1(r.out).trimmed().remove(QLatin1Char(':')).toLower();
}

} // namespace

TEST(BackupCrypto, Pbkdf2MatchesTheStandardAndOpenssl)
{
    // RFC 7914 section 11: PBKDF2-HMAC-SHA256, "passwd", "salt", 1 iteration.
    EXPECT_EQ(BackupKey::derive(QStringLiteral("passwd"), "salt", 1)->toHex(),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    // A non-ASCII password goes in as its UTF-8 bytes, as openssl takes them.
    const QString password = QStringLiteral("pässwörd ✓");
    const QString ours = QString::fromLatin1(BackupKey::derive(password, "NaCl-salt-16byte", 2048)->toHex());
    const QString theirs = openssl({"kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                                    "pass:" + password, "-kdfopt", "salt:NaCl-salt-16byte", "-kdfopt", "iter:2048",
                                    "PBKDF2"});
    EXPECT_EQ(ours, theirs);
    // Composed and decomposed forms are different passwords.
    EXPECT_NE(BackupKey::derive(QStringLiteral("\u00e9"), "s", 10), BackupKey::derive(QStringLiteral("e\u0301"), "s", 10));
    // Counts a derivation can't run give none instead of stopping the app.
    EXPECT_FALSE(BackupKey::derive(QStringLiteral("x"), "s", 0));
    EXPECT_FALSE(BackupKey::derive(QStringLiteral("x"), "s", qint64(1) << 40));
}

TEST(BackupCrypto, FileKeyIsHkdfSha256AsOpensslComputesIt)
{
    const QByteArray key = QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const QString theirs = openssl({"kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt",
                                    "hexkey:" + QString::fromLatin1(key.toHex()), "-kdfopt",
                                    "hexsalt:" + QString::fromLatin1(salt.toHex()), "-kdfopt",
                                    "info:Mivel file key.", "HKDF"});
    EXPECT_EQ(QString::fromLatin1(fileKey(key, salt).toHex()), theirs);
    EXPECT_EQ(QByteArray(kKeyInfo).size(), 15);
    EXPECT_EQ(QByteArray(kCheckText).size(), 18);
}

TEST(BackupCrypto, SealedRecordsOpenOnlyAtTheirIndex)
{
    const QByteArray key(32, '\x07');
    const auto a = seal(key, "same", associatedData(0));
    const auto b = seal(key, "same", associatedData(0));
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b); // fresh nonce each time
    EXPECT_EQ(a->size(), 4 + kSealOverhead);
    EXPECT_EQ(open(key, *a, associatedData(0)), QByteArray("same"));
    EXPECT_FALSE(open(key, *a, associatedData(1)));
    QByteArray flipped = *a;
    flipped[14] = char(flipped[14] ^ 1);
    EXPECT_FALSE(open(key, flipped, associatedData(0)));
    EXPECT_EQ(associatedData(0x0102).toHex(), "4d4956454c424b310000000000000102");
}

TEST(BackupFormat, SafePaths)
{
    for (const char *bad : {"", "/etc/passwd", "a\\b", "../x", "a/../b", "./a", "a/./b", "a//b", "a/", ".", ".."})
        EXPECT_FALSE(isSafePath(QString::fromLatin1(bad))) << bad;
    for (const char *good : {"memory.sqlite", "Chats/2026/a.json", ".hidden", "a..b", "...x"})
        EXPECT_TRUE(isSafePath(QString::fromLatin1(good))) << good;
}

TEST(BackupFormat, RecordsDecodeStrictlyAndIgnoreUnknownKeys)
{
    EXPECT_TRUE(End::fromJson(R"({"files":1,"bytes":2,"other":true})"));
    EXPECT_FALSE(End::fromJson(R"({"files":1})"));
    EXPECT_FALSE(End::fromJson(R"({"files":"1","bytes":2})"));
    EXPECT_FALSE(FileEntry::fromJson(R"({"path":"a","size":-1,"modified":0})"));
    EXPECT_FALSE(FileEntry::fromJson(R"({"path":"a","size":1.5,"modified":0})"));
    const auto entry = FileEntry::fromJson(R"({"path":"a","size":3,"modified":0.5})");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->modified.toMSecsSinceEpoch(), 978307200500);
    EXPECT_FALSE(BackupKey::fromJson(R"({"salt":"AA==","iterations":1})"));
    const BackupKey k = quickKey();
    EXPECT_EQ(BackupKey::fromJson(k.toJson()), k);
}

class BackupFiles : public ::testing::Test
{
protected:
    TempFolder dir;
    BackupKey key = quickKey();

    QString source(const QString &name, qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 2654435761u) >> 13);
        return dir.write(name, bytes);
    }

    // Writes a backup of (relative path, size) pairs and returns its path.
    QString backupOf(const QList<QPair<QString, qint64>> &files, const QByteArray &settings = "settings!")
    {
        const QString path = dir.file(QStringLiteral("test.mivelbackup"));
        auto writer = BackupWriter::make(path, key, QDateTime::fromSecsSinceEpoch(1750000000, Qt::UTC));
        EXPECT_TRUE(writer);
        for (const auto &[name, size] : files) {
            QString flat = name;
            EXPECT_TRUE((*writer)->add(source(flat.replace(QLatin1Char('/'), QLatin1Char('_')), size), name));
        }
        EXPECT_TRUE((*writer)->write(RecordType::Settings, settings, false));
        EXPECT_TRUE((*writer)->finish());
        return path;
    }

    BackupResult<backupreader::Summary> unpackForged(const QByteArray &bytes, backupreader::UnpackOptions options = {})
    {
        const QString path = dir.write(QStringLiteral("forged.mivelbackup"), bytes);
        return backupreader::unpack(path, key, dir.file(QStringLiteral("out")), options);
    }
};

TEST_F(BackupFiles, WriterRecordsAndReaderRoundTrip)
{
    const QString path = backupOf({{"empty", 0}, {"a/exact", kChunk}, {"a/one-more", kChunk + 1}});
    // Records: entry; entry + 1 data; entry + 2 data; settings; end = 8 records.
    auto header = backupreader::header(path);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->iterations, 1000);
    EXPECT_EQ(header->created.toSecsSinceEpoch(), 1750000000);
    EXPECT_EQ(header->check.size(), 46);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    QList<double> progress;
    backupreader::UnpackOptions options;
    options.settingsDestination = dir.file(QStringLiteral("out/.settings"));
    options.progress = [&](double v) { progress << v; };
    const auto summary = backupreader::unpack(path, key, dir.file(QStringLiteral("out")), options);
    ASSERT_TRUE(summary) << summary.error().message().toStdString();
    EXPECT_EQ(summary->files, 3);
    EXPECT_EQ(summary->bytes, 2 * kChunk + 1);
    EXPECT_TRUE(summary->settings);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("out/a/one-more"))), readFile(dir.file(QStringLiteral("a_one-more"))));
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("out/empty"))).size(), 0);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("out/.settings"))), "settings!");
    // Recorded modification times and 0600.
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("out/a/exact"))).lastModified().toMSecsSinceEpoch(),
              QFileInfo(dir.file(QStringLiteral("a_exact"))).lastModified().toMSecsSinceEpoch());
    ASSERT_EQ(::stat(QFile::encodeName(dir.file(QStringLiteral("out/a/exact"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 1.0);
    progress.removeLast();
    for (double v : progress)
        EXPECT_LE(v, 0.99);

}

TEST_F(BackupFiles, WrongPasswordLeavesTheTargetAlone)
{
    const QString path = backupOf({{"x", 10}});
    EXPECT_EQ(backupreader::key(path, QStringLiteral("wrong")).error(), BackupError::wrongPassword());
    const auto right = backupreader::key(path, QStringLiteral("correct horse"));
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, key);
    QDir().mkpath(dir.file(QStringLiteral("out")));
    writeFile(dir.file(QStringLiteral("out/keep")), "old");
    EXPECT_EQ(backupreader::unpack(path, quickKey(QStringLiteral("nope")), dir.file(QStringLiteral("out"))).error(),
              BackupError::wrongPassword());
    EXPECT_EQ(readFile(dir.file(QStringLiteral("out/keep"))), "old");
}

TEST_F(BackupFiles, DamageIsNamedPrecisely)
{
    const QString path = backupOf({{"a", 100}, {"b", 50}});
    const QByteArray good = readFile(path);
    const qsizetype headerEnd = 12 + qsizetype(quint8(good[10])) * 256 + qsizetype(quint8(good[11]));
    // Offsets of each record.
    QList<qsizetype> starts;
    for (qsizetype pos = headerEnd; pos < good.size();) {
        starts << pos;
        pos += 4 + ((qsizetype(quint8(good[pos])) << 24) | (qsizetype(quint8(good[pos + 1])) << 16)
                    | (qsizetype(quint8(good[pos + 2])) << 8) | qsizetype(quint8(good[pos + 3])));
    }
    ASSERT_EQ(starts.size(), 6); // entry, data, entry, data, settings, end
    auto swapped = [&] {
        QByteArray b = good.left(starts[1]);
        b += good.mid(starts[3], starts[4] - starts[3]) + good.mid(starts[2], starts[3] - starts[2]);
        b += good.mid(starts[1], starts[2] - starts[1]) + good.mid(starts[4]);
        return b;
    };
    QByteArray flippedType = good;
    flippedType[starts[2] + 20] = char(flippedType[starts[2] + 20] ^ 0x40);
    QByteArray badLength = good;
    badLength.replace(starts[1], 4, be32(29));
    const struct {
        const char *name;
        QByteArray bytes;
        BackupError error;
    } cases[] = {
        {"cut between records", good.left(starts[3]), BackupError::damaged("it ends too early")},
        {"cut inside a length", good.left(starts[3] + 2), BackupError::damaged("it ends too early")},
        {"cut inside a box", good.left(starts[3] + 10), BackupError::damaged("a record is cut short")},
        {"length below 30", badLength, BackupError::damaged("a record is cut short")},
        {"a byte flipped in record 2", flippedType, BackupError::damaged("record 2 doesn't open")},
        {"records moved", swapped(), BackupError::damaged("record 1 doesn't open")},
        {"a byte after the end", good + "x", BackupError::damaged("there's data after its end")},
        {"no magic", "MIVELBK2" + good.mid(8), BackupError::notABackup()},
        {"header too long", good.left(8) + be32(65536) + good.mid(12), BackupError::notABackup()},
        {"empty file", QByteArray(), BackupError::notABackup()},
    };
    for (const auto &c : cases) {
        const auto result = unpackForged(c.bytes);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name << ": " << result.error().message().toStdString();
    }
}

TEST_F(BackupFiles, ForgedContentsAreRefusedWithoutHarm)
{
    QByteArray big(4 * 1024 * 1024, 'z');
    const struct {
        const char *name;
        QList<ForgedRecord> records;
        BackupError error;
    } cases[] = {
        {"data before any entry", {{2, 0, "x"}}, BackupError::damaged("data without a file")},
        {"more data than the size", {{1, 0, entryJson("f", 1)}, {2, 0, "xy"}}, BackupError::damaged("f is longer than it should be")},
        {"less data than the size", {{1, 0, entryJson("f", 3)}, {2, 0, "xy"}, {4, 0, endJson(1, 3)}},
         BackupError::damaged("f is incomplete")},
        {"entry that doesn't read", {{1, 0, "{}"}}, BackupError::damaged("a file entry doesn't read")},
        {"unknown type", {{9, 0, "x"}}, BackupError::damaged("record 0 doesn't open")},
        {"counts don't match", {{1, 0, entryJson("f", 0)}, {4, 0, endJson(2, 0)}}, BackupError::damaged("files are missing")},
        {"escape with ..", {{1, 0, entryJson("../outside", 1)}}, BackupError::unsafePath("../outside")},
        {"absolute path", {{1, 0, entryJson("/tmp/x", 1)}}, BackupError::unsafePath("/tmp/x")},
        {"planted key file", {{1, 0, entryJson("backup-key.json", 1)}}, BackupError::unsafePath("backup-key.json")},
        {"planted marker", {{1, 0, entryJson(".mivel-restore-complete", 0)}}, BackupError::unsafePath(".mivel-restore-complete")},
        {"planted settings", {{1, 0, entryJson("sub/.mivel-settings.plist", 0)}}, BackupError::unsafePath("sub/.mivel-settings.plist")},
        {"a compressed payload that isn't LZFSE", {{1, 0, entryJson("f", 1)}, {2, 1, "not lzfse at all"}},
         BackupError::damaged("record 2 doesn't unpack")},
        {"entry bigger than the free space", {{1, 0, entryJson("huge", qint64(1) << 50)}},
         BackupError::damaged("not enough free space on this computer — 1.1 PB needed")},
    };
    for (const auto &c : cases) {
        const auto result = unpackForged(forge(key, c.records));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name << ": " << result.error().message().toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("outside")))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("out/backup-key.json")))) << c.name;
    }
    // A forged header asking for a derivation of hours is refused before deriving.
    const QString slow = dir.write(QStringLiteral("slow.mivelbackup"),
                                   forge(key, {}, [](Header &h) { h.iterations = qint64(1) << 31; }));
    EXPECT_EQ(backupreader::key(slow, QStringLiteral("x")).error(),
              BackupError::damaged(QStringLiteral("its password settings are out of range")));
    const QString newer = dir.write(QStringLiteral("newer.mivelbackup"), forge(key, {}, [](Header &h) { h.version = 2; }));
    EXPECT_EQ(backupreader::header(newer).error(), BackupError::newerVersion());
    EXPECT_EQ(backupreader::key(newer, QStringLiteral("x")).error(), BackupError::newerVersion());
}

TEST_F(BackupFiles, EmptyBackupAndSettingsRecordPlacement)
{
    // A settings record may stand between files, and doesn't end the current file.
    const auto result = unpackForged(forge(key, {{1, 0, entryJson("f", 2)}, {2, 0, "a"}, {3, 0, "S"}, {2, 0, "b"},
                                                 {4, 0, endJson(1, 2)}}));
    ASSERT_TRUE(result) << result.error().message().toStdString();
    EXPECT_TRUE(result->settings);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("out/f"))), "ab");
    const auto none = unpackForged(forge(key, {{4, 0, endJson(0, 0)}}));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->settings);
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("out"))).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(BackupFiles, RecordsTooLargeForAReaderAreRefusedAtWriting)
{
    auto writer = BackupWriter::make(dir.file(QStringLiteral("big.mivelbackup")), key, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(writer);
    const QByteArray tooBig(kPlaintextMax - 1, 'x'); // with type and flags, one byte over
    EXPECT_FALSE((*writer)->write(RecordType::Settings, tooBig, false));
    EXPECT_EQ((*writer)->records(), 0u);
    EXPECT_TRUE((*writer)->write(RecordType::Settings, tooBig.left(kPlaintextMax - 2), false));
}

TEST_F(BackupFiles, UnsafePathIsRefusedBeforeAnyRecord)
{
    auto writer = BackupWriter::make(dir.file(QStringLiteral("w.mivelbackup")), key, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(writer);
    EXPECT_EQ((*writer)->add(source("s", 10), QStringLiteral("../s")).error(), BackupError::unsafePath("../s"));
    EXPECT_EQ((*writer)->records(), 0u);
}

TEST_F(BackupFiles, IndependentPythonPeerReadsOursAndWritesOnesWeRead)
{
    if (run(QStringLiteral("python3"), {"-c", "import cryptography"}).code != 0)
        GTEST_FAIL() << "python3-cryptography missing";
    // Ours, read by the peer (a real key: 600,000 iterations).
    key = *BackupKey::make(QStringLiteral("peer password"));
    // Random content: the writer stores it raw (this peer has no LZFSE decoder).
    QByteArray noise(5000, Qt::Uninitialized);
    for (char &c : noise)
        c = char(QRandomGenerator::global()->generate());
    const QString ours = dir.file(QStringLiteral("ours.mivelbackup"));
    {
        auto writer = BackupWriter::make(ours, key, QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(writer);
        ASSERT_TRUE((*writer)->add(dir.write(QStringLiteral("notes_a.txt"), noise), QStringLiteral("notes/a.txt")));
        ASSERT_TRUE((*writer)->add(dir.write(QStringLiteral("b"), {}), QStringLiteral("b")));
        ASSERT_TRUE((*writer)->write(RecordType::Settings, *settingsplist::encode({{"pro.briefHour", 7}}), false));
        ASSERT_TRUE((*writer)->finish());
    }
    QDir().mkpath(dir.file(QStringLiteral("peer-out")));
    const Ran read = run(QStringLiteral("python3"), {peerScript(), "read", ours, "peer password", dir.file("peer-out")});
    ASSERT_EQ(read.code, 0) << read.err.toStdString();
    const QJsonObject seen = QJsonDocument::fromJson(read.out).object();
    EXPECT_EQ(seen.value("files").toInt(), 2);
    EXPECT_EQ(seen.value("bytes").toInt(), 5000);
    EXPECT_EQ(readFile(dir.file("peer-out/notes__a.txt")), readFile(dir.file("notes_a.txt")));
    EXPECT_EQ(seen.value("settings").toObject().value("pro.briefHour").toInt(), 7);

    // Theirs, read by us.
    QDir().mkpath(dir.file(QStringLiteral("in")));
    writeFile(dir.file("in/one.txt"), QByteArray(5'000'000, 'q'));
    writeFile(dir.file("in/two.txt"), "two");
    const Ran plist = run(QStringLiteral("python3"),
                          {"-c", "import plistlib,sys; open(sys.argv[1],'wb').write(plistlib.dumps({'pro.briefHour': 7}, fmt=plistlib.FMT_BINARY))",
                           dir.file("s.plist")});
    ASSERT_EQ(plist.code, 0);
    const QString theirs = dir.file(QStringLiteral("theirs.mivelbackup"));
    const Ran wrote = run(QStringLiteral("python3"), {peerScript(), "write", theirs, "their pw", dir.file("in"), dir.file("s.plist")});
    ASSERT_EQ(wrote.code, 0) << wrote.err.toStdString();
    const auto theirKey = backupreader::key(theirs, QStringLiteral("their pw"));
    ASSERT_TRUE(theirKey) << theirKey.error().message().toStdString();
    EXPECT_EQ(theirKey->iterations, 600000);
    backupreader::UnpackOptions options;
    options.settingsDestination = dir.file(QStringLiteral("their-settings.plist"));
    const auto summary = backupreader::unpack(theirs, *theirKey, dir.file(QStringLiteral("unpacked")), options);
    ASSERT_TRUE(summary) << summary.error().message().toStdString();
    EXPECT_EQ(summary->files, 2);
    EXPECT_EQ(summary->created.toMSecsSinceEpoch(), (978307200LL + 788918400LL) * 1000 + 500);
    EXPECT_EQ(readFile(dir.file("unpacked/docs/one.txt")), QByteArray(5'000'000, 'q'));
    EXPECT_EQ(readFile(dir.file("their-settings.plist")), readFile(dir.file("s.plist")));
}

// Compressed records, with the reference LZFSE streams (the machine's test data).
TEST_F(BackupFiles, CompressedRecordsUnpackAndAreBounded)
{
    const QString folder = qEnvironmentVariable("MIVEL_LZFSE_TESTDATA", QStringLiteral("/work/shared/testdata/lzfse"));
    const QByteArray stream = readFile(folder + QStringLiteral("/small-text.txt.lzfse"));
    const QByteArray plain = readFile(folder + QStringLiteral("/small-text.txt"));
    if (stream.isEmpty() || plain.isEmpty())
        GTEST_SKIP() << "the reference LZFSE streams are not on this machine";
    ASSERT_TRUE(lzfse::decompress(stream, 1 << 24)) << "the reference stream doesn't decode";
    const auto result = unpackForged(forge(key, {{1, 0, entryJson("t.txt", plain.size())}, {2, 1, stream},
                                                 {4, 0, endJson(1, plain.size())}}));
    ASSERT_TRUE(result) << result.error().message().toStdString();
    EXPECT_EQ(readFile(dir.file(QStringLiteral("out/t.txt"))), plain);
    // A stream that unpacks past 4 MiB is refused, not unpacked into memory.
    const QByteArray big = readFile(folder + QStringLiteral("/mixed-6m.bin.lzfse"));
    const auto refused = unpackForged(forge(key, {{1, 0, entryJson("m", 6 << 20)}, {2, 1, big}}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), BackupError::damaged("record 2 doesn't unpack"));
    // The writer stores a compressible chunk compressed when that is shorter.
    const QString text = dir.write(QStringLiteral("text"), QByteArray(1 << 20, 'a'));
    auto writer = BackupWriter::make(dir.file(QStringLiteral("c.mivelbackup")), key, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE((*writer)->add(text, QStringLiteral("text")));
    ASSERT_TRUE((*writer)->finish());
    EXPECT_LT(QFileInfo(dir.file(QStringLiteral("c.mivelbackup"))).size(), 1 << 19);
    const auto back = backupreader::unpack(dir.file(QStringLiteral("c.mivelbackup")), key, dir.file(QStringLiteral("c")));
    ASSERT_TRUE(back);
    EXPECT_EQ(readFile(dir.file(QStringLiteral("c/text"))), QByteArray(1 << 20, 'a'));
}
