#pragma once

#include <QObject>

namespace mivel {

class AppearanceSettings;
class ApplicationIcons;
class LinkOpener;

// The desktop services the kit's views use, set once by the composition root before the first
// window loads (tests set doubles). Until something is set the kit makes its own: the settings
// portal on the session bus, and a link opener over the desktop without in-app links.
class UiServices : public QObject
{
    Q_OBJECT
public:
    [[nodiscard]] static UiServices &instance();

    [[nodiscard]] AppearanceSettings &appearance();
    [[nodiscard]] LinkOpener &links();

    // The caller keeps ownership; null returns to the kit's own.
    void setAppearance(AppearanceSettings *appearance);
    void setLinks(LinkOpener *links);
    // The installed applications' icons (the root's, over its one desktop-file reader); null
    // until set, and then no application has an icon.
    [[nodiscard]] ApplicationIcons *applicationIcons() const { return m_icons; }
    void setApplicationIcons(ApplicationIcons *icons);

Q_SIGNALS:
    // The appearance source was replaced: views read it again.
    void appearanceReplaced();
    // The application icons were set: views look again.
    void applicationIconsReplaced();

private:
    UiServices() = default;

    AppearanceSettings *m_appearance = nullptr;
    AppearanceSettings *m_ownAppearance = nullptr;
    LinkOpener *m_links = nullptr;
    ApplicationIcons *m_icons = nullptr;
};

} // namespace mivel
