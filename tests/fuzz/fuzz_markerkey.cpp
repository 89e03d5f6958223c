// fuzz-sources: healthimport/markerlookup.cpp healthstore/labcatalog.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target: the words the model passes to health_dashboard as its marker, read against
// stored markers. The first line is the text; every further line "key|name" a stored marker.
// Properties besides not crashing: the answer is one of the stored keys, and the same whatever
// the order the store gives the markers in.
#include "healthimport/markerlookup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace mivel::health;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = input.split(u'\n');
    QList<LabMarker> markers;
    QStringList keys;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype bar = lines[i].indexOf(u'|');
        LabMarker m;
        m.key = bar < 0 ? lines[i] : lines[i].left(bar);
        m.name = bar < 0 ? QString() : lines[i].mid(bar + 1);
        if (m.key.isEmpty() || keys.contains(m.key))
            continue; // one latest marker per key, as the store gives them
        keys << m.key;
        markers << m;
    }
    const std::optional<QString> found = findMarkerKey(lines.value(0), markers);
    if (found && !keys.contains(*found))
        std::abort();
    std::reverse(markers.begin(), markers.end());
    if (findMarkerKey(lines.value(0), markers) != found)
        std::abort();
    return 0;
}
