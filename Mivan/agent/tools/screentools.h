#pragma once

// The six screen and interface tools as one block of the tool list, in their order:
// look_at_screen, ui_elements, ui_click, ui_type, ui_key, ui_menu. The composition root makes
// the set once and gives it to the catalogue:
//
//   auto screen = std::make_shared<ScreenToolSet>(desktopScreenToolServices(...));
//   ToolCatalogue::standard().addTools(screen->provider());

#include "agent/tools/mivantool.h"
#include "agent/tools/screentoolservices.h"
#include "agent/tools/toolcatalogue.h"

#include <QDBusConnection>

#include <mutex>

namespace mivel {

class DesktopEntries;
class FrontAppReader;

class ScreenToolSet : public std::enable_shared_from_this<ScreenToolSet>
{
public:
    explicit ScreenToolSet(ScreenToolServices services);

    // The six tools, built on the first read (once, also when several threads read at once);
    // every read answers the same list.
    [[nodiscard]] const QList<ToolPtr> &tools() const;

    // A catalogue provider answering tools(); keeps the set alive.
    [[nodiscard]] ToolCatalogue::Provider provider() const;

    [[nodiscard]] const ScreenToolServicesPtr &services() const { return m_services; }

private:
    ScreenToolServicesPtr m_services;
    mutable std::once_flag m_built;
    mutable QList<ToolPtr> m_tools;
};

// The desktop's services for the tools: AT-SPI on the session bus's accessibility bus, the X
// display's windows, XTEST input and screen reads, Tesseract, the front-app reader, and the
// private screenshots folder. `reader` and `entries` must outlive the tools; `redact` takes
// secrets out of screen text (the screen memory's redaction).
[[nodiscard]] ScreenToolServices desktopScreenToolServices(FrontAppReader *reader, DesktopEntries *entries,
                                                           QDBusConnection sessionBus,
                                                           std::function<QString(const QString &)> redact);

// The private folder screenshots are kept in: "screens" in the data folder (screenCapturesFolder).
[[nodiscard]] QString screenshotsFolder();

} // namespace mivel
