#pragma once

// What the screen and interface tools (look_at_screen, ui_elements, ui_click, ui_type, ui_key,
// ui_menu) reach of the desktop. The composition root fills it with the desktop's services
// (desktopScreenToolServices in screentools.h); tests fill it with the platform's doubles.

#include "agent/tools/uiallowances.h"
#include "agent/tools/uielementmap.h"
#include "app/frontapp.h"
#include "platform/desktopwindows.h"
#include "platform/inputsynthesizer.h"
#include "platform/interfaceautomation.h"
#include "platform/screencapture.h"
#include "platform/textrecognizer.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

struct ScreenToolServices {
    std::shared_ptr<InterfaceAutomation> automation;
    std::shared_ptr<DesktopWindows> windows;
    std::shared_ptr<InputSynthesizer> input;
    std::shared_ptr<ScreenCapture> capture;
    std::shared_ptr<TextRecognizer> recognizer;
    // The app in front, without a file manager's selection (runs on the main thread).
    std::function<QCoro::Task<std::optional<FrontApp>>()> frontApp;
    // Takes secrets out of screen text before it goes to the model; none: the text as read.
    std::function<QString(const QString &)> redact;
    // The private folder screenshots are kept in.
    std::function<QString()> capturesFolder;
    // This app, which never counts as the app a call means when none is named.
    qint32 ownPid = 0;
    QString ownAppId;
    std::shared_ptr<UiElementMap> elements = std::make_shared<UiElementMap>();
    // The apps the user allowed the action tools in, per chat turn.
    std::shared_ptr<UiAllowances> allowances = std::make_shared<UiAllowances>();
};

using ScreenToolServicesPtr = std::shared_ptr<const ScreenToolServices>;

} // namespace mivel
