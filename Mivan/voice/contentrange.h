#pragma once

#include <QByteArrayView>

#include <optional>

namespace mivel {

// An HTTP Content-Range header of a partial answer, "bytes <first>-<last>/<total>": the bytes
// sent and the whole file's size. None for anything else (an unknown total "*" included, since
// a download needs the size to check it), or when the numbers don't fit together.
struct ContentRange {
    qint64 first = 0;
    qint64 last = 0;
    qint64 total = 0;
};

[[nodiscard]] std::optional<ContentRange> parseContentRange(QByteArrayView header);

} // namespace mivel
