#pragma once

// A year of screen memory for the search benchmarks: about a million full-text rows as the
// recorder writes them, made once and kept at MIVEL_BENCH_DB when that is set.
//
//   MIVEL_BENCH_ROWS   full-text rows to generate (default 1054394, a year as the recorder writes it)
//   MIVEL_BENCH_DB     keep the generated database at this path and reuse it on later runs

#include "app/sqlite.h"
#include "memory/memorydatabase.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace mivel::bench {

inline const QDateTime kNow = QDateTime(QDate(2025, 3, 20), QTime(12, 0), Qt::UTC);

// Pseudo-words from syllables: "kalomi", "tesuna"... ranked by how common they are.
inline std::vector<QString> makeVocabulary(int size)
{
    static const char *syllables[] = {"ka", "lo", "mi", "te", "su", "na", "ri", "po", "ve", "da", "gu", "ne",
                                      "sa", "to", "li", "mo", "re", "ba", "fi", "zo", "pe", "ru", "ko", "ta"};
    constexpr int count = int(std::size(syllables));
    std::vector<QString> words;
    std::mt19937 random(7);
    QSet<QString> seen;
    while (int(words.size()) < size) {
        QString word;
        const int parts = 2 + int(random() % 3);
        for (int i = 0; i < parts; ++i)
            word += QLatin1String(syllables[random() % count]);
        if (!seen.contains(word)) {
            seen.insert(word);
            words.push_back(word);
        }
    }
    return words;
}

struct Corpus {
    QString path;
    std::vector<QString> words; // by rank, most common first
    qint64 rows = 0;
    qint64 bytes = 0;
};

// A year of memory: sessions of a few minutes, screen text of about 25 words per capture with
// Zipf-distributed words, some clips and file events.
inline Corpus &corpus()
{
    static Corpus c = [] {
        Corpus made;
        made.words = makeVocabulary(40000);
        const qint64 wanted = qEnvironmentVariableIsSet("MIVEL_BENCH_ROWS")
            ? qEnvironmentVariable("MIVEL_BENCH_ROWS").toLongLong()
            : 1054394;
        static QTemporaryDir dir;
        made.path = qEnvironmentVariableIsSet("MIVEL_BENCH_DB") ? qEnvironmentVariable("MIVEL_BENCH_DB")
                                                                : dir.filePath(QStringLiteral("memory.sqlite"));
        MemoryDatabase db;
        if (!db.open(made.path)) {
            std::fprintf(stderr, "can't open %s\n", qPrintable(made.path));
            std::exit(1);
        }
        db.migrate();
        made.rows = db.connection().scalar(QStringLiteral("SELECT count(*) FROM fts")).value_or(0);
        if (made.rows < wanted) {
            std::fprintf(stderr, "generating %lld rows...\n", wanted - made.rows);
            std::mt19937 random(42);
            // Zipf: rank r with weight 1/r.
            std::vector<double> weights(made.words.size());
            for (size_t r = 0; r < weights.size(); ++r)
                weights[r] = 1.0 / double(r + 1);
            std::discrete_distribution<int> pick(weights.begin(), weights.end());
            auto sentence = [&](int n) {
                QStringList parts;
                for (int i = 0; i < n; ++i)
                    parts.append(made.words[size_t(pick(random))]);
                return parts.join(QLatin1Char(' '));
            };
            const double yearSeconds = 365.0 * 86400.0;
            const QDateTime start = kNow.addSecs(-qint64(yearSeconds));
            const QStringList apps{QStringLiteral("Firefox"),     QStringLiteral("Code"),  QStringLiteral("Terminal"),
                                   QStringLiteral("Thunderbird"), QStringLiteral("Slack"), QStringLiteral("Evince")};
            qint64 written = made.rows;
            const qint64 batch = 20000;
            while (written < wanted) {
                auto transaction = SqliteTransaction::begin(db.connection());
                for (qint64 i = 0; i < batch && written < wanted;) {
                    const QDateTime at = start.addMSecs(qint64(double(written) / double(wanted) * yearSeconds * 1000));
                    const QString app = apps[int(random() % apps.size())];
                    const qint64 session = db.insertSession({0, app, app.toLower(), sentence(5), std::nullopt,
                                                             std::nullopt, at, at.addSecs(60 + random() % 900)})
                                               .value_or(0);
                    ++written;
                    ++i;
                    for (int k = 0; k < 24 && written < wanted; ++k, ++written, ++i)
                        (void)db.insertScreen(session, at.addSecs(k * 4), app, app.toLower(), sentence(4),
                                              sentence(25));
                    if (random() % 4 == 0 && written < wanted) {
                        (void)db.insertClip(at.addSecs(30), app, app.toLower(), sentence(8));
                        ++written;
                        ++i;
                    }
                }
                if (!transaction || !transaction->commit()) {
                    std::fprintf(stderr, "generation failed\n");
                    std::exit(1);
                }
            }
            (void)db.connection().exec(QStringLiteral("INSERT INTO fts(fts) VALUES('optimize'); PRAGMA "
                                                      "wal_checkpoint(TRUNCATE); PRAGMA optimize;"));
            made.rows = written;
        }
        made.bytes = db.stats().value_or(MemoryStats{}).bytes;
        std::fprintf(stderr, "%lld full-text rows, %.1f MB (%.2f MB per day)\n", made.rows, made.bytes / 1.0e6,
                     made.bytes / 1.0e6 / 365.0);
        return made;
    }();
    return c;
}

} // namespace mivel::bench
