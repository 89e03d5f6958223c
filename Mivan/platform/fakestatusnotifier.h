#pragma once

#include "platform/statusnotifier.h"

#include <QMenu>
#include <QPointer>

namespace mivel {

// Test double: a status icon whose state the test sets and reads, and whose clicks it makes.
class FakeStatusNotifier final : public StatusNotifier
{
    Q_OBJECT
public:
    using StatusNotifier::StatusNotifier;

    [[nodiscard]] bool hostAvailable() const override { return available; }
    void setIcon(const QIcon &i) override { icon = i; ++iconChanges; }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setContextMenu(QMenu *m) override { menu = m; }
    void show() override { shown = true; }
    [[nodiscard]] bool isShown() const override { return shown; }
    [[nodiscard]] QRect geometry() const override { return frame; }
    [[nodiscard]] std::optional<QPoint> lastClickPoint() const override { return clickPoint; }
    [[nodiscard]] bool iconOnScreen() const override { return shown && onScreen; }

    void click(Click c) { Q_EMIT clicked(c); }

    bool available = true;
    bool shown = false;
    bool onScreen = true;
    QIcon icon;
    int iconChanges = 0;
    QString toolTip;
    QPointer<QMenu> menu;
    QRect frame;
    std::optional<QPoint> clickPoint;
};

} // namespace mivel
