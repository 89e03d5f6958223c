// fuzz-sources: modules/pdfmodule.cpp money/statements.cpp money/statementcategory.cpp money/brands.cpp money/brandmark.cpp money/billkeys.cpp mail/senderdomain.cpp money/moneytext.cpp money/expense.cpp app/skeletondate.cpp
// fuzz-packages: Qt6Core Qt6Gui poppler-qt6 icu-i18n icu-uc libpsl
// fuzz-options: -max_len=32768 -malloc_limit_mb=2100
//
// Poppler mends a broken cross-reference table by reserving an entry for the highest object
// number the file names ("30000000 0 obj" in a file of 280 bytes): one allocation of up to 2 GB
// (its bound), held for the read. The limit on one allocation here is above that bound.
//
// libFuzzer target for PDF statements: the file is read as the PDF module reads it (Poppler's
// text layer, in reading order and in physical layout) and its text as a statement. Poppler
// itself is Debian's build, not instrumented: this covers the module and the statement reader
// behind it, and a crash inside Poppler still ends the run. Every page read gives a page text,
// and every record has a date and a finite amount.
#include "money/statements.h"
#include "platform/pdftext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" void mivel_pdf_pages(const QString &path, bool physical, mivel::PdfPages *out);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir work(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/mivel-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + "/mivel-fuzz-XXXXXX");
    const QString path = work.filePath(QStringLiteral("statement.pdf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    static const QDateTime now(QDate(2024, 6, 15), QTime(12, 0), Qt::UTC);
    for (const bool physical : {false, true}) {
        mivel::PdfPages pages;
        mivel_pdf_pages(path, physical, &pages);
        if (pages.status != mivel::PdfPages::Status::Read && !pages.pages.isEmpty())
            std::abort();
        const QString text = pages.pages.join(u'\n');
        for (const auto &record : mivel::money::parseStatementText(text, QStringLiteral("statement.pdf"), {}, now))
            if (!record.date.isValid() || !std::isfinite(record.amount))
                std::abort();
    }
    return 0;
}
