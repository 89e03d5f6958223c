// A small window for the interface-automation tests: a menu bar, a button, a text field, a
// check box and a tap area whose accessible press does nothing (so only a real pointer click
// reaches it). Every change of its state is printed on standard output, one line each, so a
// test can see what the window itself saw. A second argument is the field's text, with the part
// in [brackets] selected and the field focused ("Here is [teh text] now.").
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Counts real pointer clicks only.
class TapArea : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {160, 40}; }

protected:
    void mousePressEvent(QMouseEvent *) override { say(QStringLiteral("tapped %1").arg(++m_taps)); }
    void paintEvent(QPaintEvent *) override {}

private:
    int m_taps = 0;
};

// A button to assistive technology that offers no action, as some toolkits' custom controls do.
class TapAreaAccessible : public QAccessibleWidget
{
public:
    explicit TapAreaAccessible(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Button, QStringLiteral("Tap area"))
    {
    }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString &) override {}
};

// TapArea has no meta-object of its own, so it is known by its object name, not its class name.
QAccessibleInterface *tapAreaFactory(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->objectName() == QLatin1String("tap"))
        return new TapAreaAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QAccessible::installFactory(tapAreaFactory);
    const QString title = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Accessible Window");

    QMainWindow window;
    window.setWindowTitle(title);

    QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
    for (const QString &name : {QStringLiteral("Save As\u2026"), QStringLiteral("Save"), QStringLiteral("Export\u2026")})
        QObject::connect(file->addAction(name), &QAction::triggered, [name] { say(QStringLiteral("menu: ") + name); });
    QMenu *edit = window.menuBar()->addMenu(QStringLiteral("Edit"));
    QObject::connect(edit->addAction(QStringLiteral("Clear")), &QAction::triggered,
                     [] { say(QStringLiteral("menu: Clear")); });

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    auto *status = new QLabel(QStringLiteral("Status: idle"));
    auto *button = new QPushButton(QStringLiteral("Press me"));
    auto *field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Your name"));
    field->setAccessibleName(QString());
    auto *check = new QCheckBox(QStringLiteral("Remember me"));
    auto *tap = new TapArea;
    tap->setObjectName(QStringLiteral("tap"));
    layout->addWidget(status);
    layout->addWidget(button);
    layout->addWidget(field);
    layout->addWidget(check);
    layout->addWidget(tap);
    window.setCentralWidget(central);

    int presses = 0;
    QObject::connect(button, &QPushButton::clicked, [&] {
        status->setText(QStringLiteral("Status: pressed %1").arg(++presses));
        say(QStringLiteral("clicked %1").arg(presses));
    });
    QObject::connect(field, &QLineEdit::textChanged, [](const QString &text) { say(QStringLiteral("text: ") + text); });
    QObject::connect(check, &QCheckBox::toggled, [](bool on) { say(QStringLiteral("checked %1").arg(on ? 1 : 0)); });

    if (argc > 2) {
        QString text = QString::fromLocal8Bit(argv[2]);
        const qsizetype open = text.indexOf(QLatin1Char('['));
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (open >= 0 && close > open) {
            text.remove(close, 1);
            text.remove(open, 1);
        }
        field->setText(text);
        field->setFocus();
        if (open >= 0 && close > open)
            field->setSelection(int(open), int(close - open - 1));
    }

    window.resize(420, 320);
    window.show();
    say(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid()));
    return app.exec();
}
