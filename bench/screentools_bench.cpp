// look_at_screen's heavy steps on a screen-sized picture: reading the text of a 1512x982 screen
// captured at twice its size (3024x1964) with Tesseract, and saving the capture (scaled to 1600
// across, PNG, owner-only file); and the element walk's own cost per element, over a tree of
// 5000 elements held by the accessibility double (the real walk adds the applications' answers).
#include "guibench.h"
#include "agent/tools/screencaptures.h"
#include "agent/tools/uielementmap.h"
#include "platform/fakeinterfaceautomation.h"
#include "platform/tesseracttextrecognizer.h"

#include <QCoro/QCoroTask>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

// A screen of an editor with 40 lines of prose, drawn at 1512x982 and doubled.
QImage screen()
{
    QImage image(1512, 982, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 40; ++line)
        painter.drawText(QPoint(40, 40 + 22 * line),
                         QStringLiteral("%1. The quarterly report is due on Friday; send the figures to Ada by noon.").arg(line + 1));
    painter.end();
    return image.scaled(3024, 1964, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void recognizeScreen(benchmark::State &state)
{
    const QImage image = screen();
    TesseractTextRecognizer recognizer;
    (void)recognizer.recognize(image); // the model loads once per run, not per call
    qsizetype characters = 0;
    for (auto _ : state) {
        const auto text = recognizer.recognize(image);
        if (!text) {
            state.SkipWithError(text.error().toStdString().c_str());
            return;
        }
        characters = text->size();
    }
    state.counters["characters"] = double(characters);
}
BENCHMARK(recognizeScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

void saveScreen(benchmark::State &state)
{
    const QImage image = screen();
    QTemporaryDir folder;
    qint64 second = 1767225600;
    for (auto _ : state) {
        const auto saved = saveCapture(folder.path(), image, QDateTime::fromSecsSinceEpoch(second++, Qt::UTC));
        if (!saved) {
            state.SkipWithError(saved.error().toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(saveScreen)->Unit(benchmark::kMillisecond);

void walkElements(benchmark::State &state)
{
    auto automation = std::make_shared<FakeInterfaceAutomation>();
    automation->windowsByPid[1] = QStringLiteral("/w");
    automation->elements[QStringLiteral("/w")] = FakeInterfaceAutomation::Element::of(QStringLiteral("AXWindow"));
    // 100 groups of 50 elements, most of them unlabelled containers the walk passes through.
    for (int g = 0; g < 100; ++g) {
        const QString group = QStringLiteral("/g%1").arg(g);
        automation->elements[QStringLiteral("/w")].children << group;
        automation->elements[group] = FakeInterfaceAutomation::Element::of(QStringLiteral("AXGroup"));
        for (int e = 0; e < 50; ++e) {
            const QString path = group + QStringLiteral("/%1").arg(e);
            ElementTexts texts;
            texts.title = QStringLiteral("Item %1").arg(e);
            automation->elements[path] =
                FakeInterfaceAutomation::Element::of(e % 40 == 0 ? QStringLiteral("AXButton") : QStringLiteral("AXGroup"), texts);
            automation->elements[group].children << path;
        }
    }
    UiElementMap map;
    qsizetype listed = 0;
    for (auto _ : state) {
        automation->calls = 0;
        listed = QCoro::waitFor(map.build(automation, 1, UiElementMap::kListLimit)).size();
    }
    state.counters["listed"] = double(listed);
    state.counters["calls"] = double(automation->calls);
}
BENCHMARK(walkElements)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return mivel::bench::runGuiBenchmarks(argc, argv);
}
