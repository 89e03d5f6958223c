#pragma once

// The desktop's file chooser through the XDG portal (org.freedesktop.portal.FileChooser,
// OpenFile): the portal shows the desktop's own dialog (GTK, KDE, ...) and answers on its
// Request object. Only local file URIs are taken from its answer. No portal on the bus, or no
// FileChooser behind it: unavailable. The user has half an hour to choose.

#include "platform/filepicker.h"

#include <QDBusConnection>
#include <QObject>

#include <chrono>

namespace mivel {

class PortalFilePicker final : public QObject, public FilePicker
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCallTimeout{5000};
    static constexpr std::chrono::minutes kAnswerTimeout{30};

    explicit PortalFilePicker(QDBusConnection sessionBus, QObject *parent = nullptr);

    QCoro::Task<FilePickAnswer> pick(FilePickRequest request, QString parentWindow) override;

private:
    QDBusConnection m_bus;
    int m_tokens = 0;
};

} // namespace mivel
