#include "agent/tools/screentools.h"

#include "agent/tools/screencaptures.h"
#include "agent/tools/screenlooktool.h"
#include "agent/tools/uiclicktool.h"
#include "agent/tools/uielementstool.h"
#include "agent/tools/uikeytool.h"
#include "agent/tools/uimenutool.h"
#include "agent/tools/uitypetool.h"
#include "app/environment.h"
#include "platform/atspiautomation.h"
#include "platform/tesseracttextrecognizer.h"
#include "platform/x11desktopwindows.h"
#include "platform/x11screencapture.h"
#include "platform/xtestinput.h"

#include <QCoreApplication>

namespace mivel {
namespace {

// Where the window system can't be read (no X display): no apps, no windows, no screen.
class NoDesktopWindows final : public DesktopWindows
{
public:
    QList<DesktopApp> runningApps() override { return {}; }
    QList<DesktopWindow> windows() override { return {}; }
    QRect screen() override { return {}; }
    std::optional<qint32> frontmostPid() override { return std::nullopt; }
    std::optional<qint32> keyboardFocusPid() override { return std::nullopt; }
    std::optional<qint32> ownerAt(QPoint) override { return std::nullopt; }
    bool activate(qint32) override { return false; }
};

} // namespace

ScreenToolSet::ScreenToolSet(ScreenToolServices services)
    : m_services(std::make_shared<const ScreenToolServices>(std::move(services)))
{
}

const QList<ToolPtr> &ScreenToolSet::tools() const
{
    std::call_once(m_built, [this] {
        m_tools = {std::make_shared<LookAtScreen>(m_services), std::make_shared<UIElements>(m_services),
                   std::make_shared<UIClick>(m_services),      std::make_shared<UIType>(m_services),
                   std::make_shared<UIKey>(m_services),        std::make_shared<UIMenu>(m_services)};
    });
    return m_tools;
}

ToolCatalogue::Provider ScreenToolSet::provider() const
{
    return [self = shared_from_this()] { return self->tools(); };
}

QString screenshotsFolder()
{
    return screenCapturesFolder();
}

ScreenToolServices desktopScreenToolServices(FrontAppReader *reader, DesktopEntries *entries, QDBusConnection sessionBus,
                                             std::function<QString(const QString &)> redact)
{
    ScreenToolServices services;
    services.automation = std::make_shared<AtspiAutomation>(std::move(sessionBus));
    std::shared_ptr<DesktopWindows> windows = X11DesktopWindows::open(entries);
    services.windows = windows ? windows : std::make_shared<NoDesktopWindows>();
    services.input = std::make_shared<XTestInput>();
    services.capture = std::make_shared<X11ScreenCapture>();
    services.recognizer = std::make_shared<TesseractTextRecognizer>(QString(), QString::fromLatin1(TesseractTextRecognizer::kScreenLanguages),
                                                       TesseractTextRecognizer::kScreenResolution);
    if (reader)
        services.frontApp = [reader] { return reader->capture(FrontAppReader::FileSelection::Skip); };
    services.redact = std::move(redact);
    services.capturesFolder = &screenshotsFolder;
    services.ownPid = qint32(QCoreApplication::applicationPid());
    services.ownAppId = QStringLiteral("mivel");
    return services;
}

} // namespace mivel
