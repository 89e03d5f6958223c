// fuzz-sources: promises/promisereading.cpp promises/promisepayload.cpp mail/mailsense.cpp app/wallclock.cpp memory/insights/insightformat.cpp promises/briefpromise.cpp memory/insights/relativedaytime.cpp app/skeletondate.cpp memory/textfold.cpp app/jsoncodec.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=8192
//
// libFuzzer target over the AI's answers about promises, the text the promise reader takes
// from outside: the reading answer and the twin answer (JSON somewhere in prose), and a promise
// card's stored value. Nothing read may crash or hang; every reading has a task of 4 to 220
// characters, an area of the three, a reply of at most 160 characters and an item number in
// range; every twin list is sorted, without repeats, in range and at least two long; a card
// value that reads gives a valid time.
#include "promises/promisepayload.h"
#include "promises/promisereading.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::promises;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString answer = QString::fromUtf8(bytes);
    const int count = size > 0 ? int(data[0] % 12) : 8;
    if (const auto readings = parseReadings(answer, count, QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()),
                                            QTimeZone::utc())) {
        if (readings->empty())
            std::abort();
        for (const auto &[item, reading] : *readings) {
            if (item < 1 || item > count || reading.clear.size() < 4 || reading.clear.size() > 220)
                std::abort();
            if (reading.area && *reading.area != QLatin1String("work") && *reading.area != QLatin1String("life")
                && *reading.area != QLatin1String("trip"))
                std::abort();
            if (reading.reply && (reading.reply->isEmpty() || reading.reply->size() > 160))
                std::abort();
            if (reading.due && !reading.due->isValid())
                std::abort();
        }
    }
    if (const auto lists = parseTwins(answer, count)) {
        for (const QList<int> &list : *lists) {
            if (list.size() < 2)
                std::abort();
            for (qsizetype i = 0; i < list.size(); ++i)
                if (list[i] < 1 || list[i] > count || (i > 0 && list[i] <= list[i - 1]))
                    std::abort();
        }
    }
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        if (const auto promise = promiseFromPayload(document.object())) {
            if (!promise->at.isValid() || (promise->due && !promise->due->isValid()))
                std::abort();
            // What is written reads back the same.
            if (promiseFromPayload(promisePayload(*promise)) != promise)
                std::abort();
        }
    }
    return 0;
}
