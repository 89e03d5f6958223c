// Statement files read into the ledger as import_statement reads them: a 40-page PDF statement
// (50 lines a page, its text through Poppler with the layout kept) and one scanned page read by
// Tesseract. Each run imports into an empty ledger, so every line is added.
#include "guibench.h"
#include "money/moneystore.h"
#include "money/moneytools.h"
#include "platform/tesseracttextrecognizer.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace mivel;

namespace {

struct Row {
    QString date, value, what, amount, balance;
};

QList<Row> rows(int count, quint32 seed)
{
    static const char *const shops[] = {"CAFE ROMA", "ESSELUNGA MILANO", "FARMACIA CENTRALE", "TAXI 3570",
                                        "LIBRERIA FELTRINELLI", "CINEMA ODEON", "PANIFICIO ROSSI", "AUTOGRILL"};
    QRandomGenerator random(seed);
    QList<Row> list;
    const QDate first(2024, 1, 1);
    double balance = 25000;
    for (int i = 0; i < count; ++i) {
        const QDate day = first.addDays(i / 8);
        const int cents = int(random.bounded(100, 30000));
        balance -= cents / 100.0;
        list << Row{day.toString(QStringLiteral("dd/MM/yyyy")), day.addDays(1).toString(QStringLiteral("dd/MM/yyyy")),
                    QStringLiteral("PAGAMENTO POS %1 %2").arg(QLatin1String(shops[i % 8])).arg(i),
                    QStringLiteral("%1,%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')),
                    QLocale(QLocale::Italian).toString(balance, 'f', 2)};
    }
    return list;
}

// A bank's PDF: a header line and 50 booked lines on each of `pages` A4 pages.
void writePdf(const QString &path, int pages)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    QPainter painter(&pdf);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    painter.setFont(font);
    const QList<Row> all = rows(pages * 50, 11);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.newPage();
        int y = 200;
        painter.drawText(150, y, QStringLiteral("Data"));
        painter.drawText(500, y, QStringLiteral("Valuta"));
        painter.drawText(850, y, QStringLiteral("Descrizione"));
        painter.drawText(1800, y, QStringLiteral("Importo"));
        painter.drawText(2150, y, QStringLiteral("Saldo"));
        for (int i = 0; i < 50; ++i) {
            const Row &row = all[page * 50 + i];
            y += 62;
            painter.drawText(150, y, row.date);
            painter.drawText(500, y, row.value);
            painter.drawText(850, y, row.what);
            painter.drawText(1800, y, row.amount);
            painter.drawText(2150, y, row.balance);
        }
    }
}

// A photographed page: 25 lines, black on white, 300 dots an inch.
QImage scannedPage()
{
    QImage image(2480, 1900, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int y = 120;
    for (const Row &row : rows(25, 5)) {
        painter.drawText(100, y, row.date + QStringLiteral("  ") + row.what + QStringLiteral("  ") + row.amount);
        y += 70;
    }
    return image;
}

void importInto(benchmark::State &state, const QString &path, const std::shared_ptr<TextRecognizer> &recognizer)
{
    QTemporaryDir data;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(data.filePath(QStringLiteral("money.json")));
        auto ledger = std::make_unique<MoneyStore>(data.filePath(QStringLiteral("money.json")));
        state.ResumeTiming();
        const auto result = QCoro::waitFor(money::importFile(path, ledger.get(), recognizer));
        if (!result) {
            state.SkipWithError(result.error().why.toUtf8().constData());
            return;
        }
        added = *result;
    }
    state.counters["added"] = double(added);
}

void BM_PdfStatement40Pages(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("estratto.pdf"));
    writePdf(path, 40);
    importInto(state, path, nullptr);
}
BENCHMARK(BM_PdfStatement40Pages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ScannedStatementPage(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    scannedPage().save(path);
    if (qEnvironmentVariableIsSet("KEEP_SCAN"))
        scannedPage().save(qEnvironmentVariable("KEEP_SCAN"));
    importInto(state, path, std::make_shared<TesseractTextRecognizer>());
}
BENCHMARK(BM_ScannedStatementPage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runGuiBenchmarks(argc, argv);
}
