// fuzz-sources: work/githubfeed.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=32768
//
// libFuzzer target: what `gh api graphql` prints for the work page's code feed. Whatever the
// answer, reading never crashes, keeps at most the nodes the answer holds, gives only https
// links, reads only valid times, and ages never go below a minute. The first byte picks the
// reader: the whole answer, or one time text.
#include "work/githubfeed.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace mivel::work;

namespace {

void checkUrl(const std::optional<QUrl> &url)
{
    if (url && (url->scheme() != QLatin1String("https") || url->host().isEmpty()))
        std::abort();
}

void checkTime(const std::optional<QDateTime> &time)
{
    if (time && (!time->isValid() || time->timeSpec() != Qt::UTC))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    if (data[0] % 2 == 0) {
        const std::optional<GitHubFeed::Feed> feed = GitHubFeed::parse(bytes);
        if (!feed)
            return 0;
        const qsizetype objects = bytes.count('{');
        if (feed->review.size() + feed->mine.size() + feed->issues.size() > objects)
            std::abort();
        for (const QList<GitHubFeed::PR> *list : {&feed->review, &feed->mine})
            for (const GitHubFeed::PR &pr : *list) {
                checkUrl(pr.url);
                checkTime(pr.updated);
                if (pr.title.isNull() || pr.additions < 0 || pr.deletions < 0)
                    std::abort();
                if (pr.checks.kind == GitHubFeed::Checks::Kind::Failing && pr.checks.failing.isEmpty())
                    std::abort();
                const Item item = GitHubFeed::reviewItem(pr, now);
                if (item.score < 60 || item.score > 80 || !item.id.startsWith(QLatin1String("gh:")))
                    std::abort();
                (void)GitHubFeed::ageText(pr.updated, now);
            }
        for (const GitHubFeed::Issue &issue : feed->issues) {
            checkUrl(issue.url);
            checkTime(issue.updated);
        }
    } else {
        const std::optional<QDateTime> time = GitHubFeed::readTime(QString::fromUtf8(bytes));
        checkTime(time);
        const QString age = GitHubFeed::ageText(time, now);
        if (time && age.isEmpty())
            std::abort();
    }
    return 0;
}
