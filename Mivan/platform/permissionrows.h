#pragma once

// The two permissions the app needs to see other apps, as rows in this desktop's words, for
// every screen that shows them (Settings › General, the panel's card): one source, so they
// never say different things.

#include <QString>
#include <QVariantList>

#include <functional>

namespace mivel {

class AccessibilityStatus;

struct PermissionSources {
    AccessibilityStatus *accessibility = nullptr; // none: no accessibility row
    std::function<bool()> screenAllowed;          // none: no screen row
    std::function<void()> requestScreen;          // none: nothing can be asked for the screen
};

// {id, title, detail, granted, note, action} per row; `action` is the button's label, empty
// when there is nothing to do. Ids: "accessibility", "screen".
[[nodiscard]] QVariantList permissionRows(const PermissionSources &sources);

// A row's button: asks for the permission `id`, when it can be asked for.
void askPermission(const PermissionSources &sources, const QString &id);

} // namespace mivel
