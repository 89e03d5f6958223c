// Owns the clipboard like a copying application: "clipboardowner <text> [--password-hint]"
// offers the text, and with the flag also the hint password managers add
// ("x-kde-passwordManagerHint": "secret"). Prints "copied" and keeps serving until ended.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    QGuiApplication app(argc, argv);
    auto *data = new QMimeData;
    data->setText(QString::fromUtf8(argv[1]));
    if (argc > 2 && std::strcmp(argv[2], "--password-hint") == 0)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    std::puts("copied");
    std::fflush(stdout);
    return QGuiApplication::exec();
}
