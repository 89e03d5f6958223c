#pragma once

// The screen and interface tools over the platform's doubles: a desktop with a few apps, an
// accessibility tree the test builds, recorded input, a screen picture and canned OCR lines.

#include "agent/tools/screentools.h"
#include "agent/tools/toolregistry.h"
#include "platform/fakedesktopwindows.h"
#include "platform/fakeinputsynthesizer.h"
#include "platform/fakeinterfaceautomation.h"
#include "platform/fakescreencapture.h"
#include "platform/faketextrecognizer.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "tooltestsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace mivel::test {

inline constexpr qint32 kEditor = 100;
inline constexpr qint32 kNotes = 200;
inline constexpr qint32 kStickyNotes = 300;
inline constexpr qint32 kIndicator = 400;
inline constexpr qint32 kOwn = 999;

struct ScreenToolsFixture {
    std::shared_ptr<FakeInterfaceAutomation> automation = std::make_shared<FakeInterfaceAutomation>();
    std::shared_ptr<FakeDesktopWindows> windows = std::make_shared<FakeDesktopWindows>();
    std::shared_ptr<FakeInputSynthesizer> input = std::make_shared<FakeInputSynthesizer>();
    std::shared_ptr<FakeScreenCapture> capture;
    std::shared_ptr<FakeTextRecognizer> recognizer = std::make_shared<FakeTextRecognizer>();
    std::optional<FrontApp> front;
    std::function<QString(const QString &)> redact;
    TempFolder screens;
    QString capturesFolder = screens.path();
    std::shared_ptr<FakeToolContext> context = std::make_shared<FakeToolContext>();
    std::shared_ptr<ScreenToolSet> set;
    std::optional<ToolRegistry> registry;

    explicit ScreenToolsFixture(QSize screenSize = {3200, 2000})
    {
        QImage picture(screenSize, QImage::Format_RGB32);
        picture.fill(Qt::white);
        capture = std::make_shared<FakeScreenCapture>(picture);
        // "Sticky Notes" is listed before "Notes": only an exact match finds the second.
        windows->apps = {
            DesktopApp{kEditor, QStringLiteral("Text Editor"), QStringLiteral("org.example.Editor"), true},
            DesktopApp{kStickyNotes, QStringLiteral("Sticky Notes"), QStringLiteral("sticky"), true},
            DesktopApp{kNotes, QStringLiteral("Notes"), QStringLiteral("notes"), true},
            DesktopApp{kIndicator, QStringLiteral("indicator"), QStringLiteral("indicator"), false},
            DesktopApp{kOwn, QStringLiteral("Mivel"), QStringLiteral("mivel"), true},
        };
        windows->front = kEditor;
        windows->focus = kEditor;

        ScreenToolServices services;
        services.automation = automation;
        services.windows = windows;
        services.input = input;
        services.capture = capture;
        services.recognizer = recognizer;
        services.frontApp = [this]() -> QCoro::Task<std::optional<FrontApp>> { return frontApp(); };
        services.redact = [this](const QString &text) { return redact ? redact(text) : text; };
        services.capturesFolder = [this] { return capturesFolder; };
        services.ownPid = kOwn;
        services.ownAppId = QStringLiteral("mivel");
        set = std::make_shared<ScreenToolSet>(std::move(services));
        registry.emplace(set->tools(), ToolRegistry::Connection::Local);
    }

    QCoro::Task<std::optional<FrontApp>> frontApp() { co_return front; }

    ToolReply call(const QString &name, const QJsonObject &arguments = {})
    {
        return await(registry->run(name, arguments, context));
    }

    static QJsonObject json(const ToolReply &reply) { return QJsonDocument::fromJson(reply.text.toUtf8()).object(); }

    // Adds an element under `parent` (none: it is the editor's focused window) and answers its path.
    QString add(const QString &parent, const QString &role, ElementTexts texts = {})
    {
        const QString path = QStringLiteral("/e/%1").arg(automation->elements.size());
        automation->elements[path] = FakeInterfaceAutomation::Element::of(role, texts);
        if (parent.isEmpty())
            automation->windowsByPid[kEditor] = path;
        else
            automation->elements[parent].children << path;
        return path;
    }

    // The element lines of a ui_elements answer for the editor.
    QStringList listed(const QJsonObject &arguments = {{QStringLiteral("app"), QStringLiteral("Text Editor")}})
    {
        QStringList lines;
        for (const QJsonValue &line : json(call(QStringLiteral("ui_elements"), arguments))[QStringLiteral("elements")].toArray())
            lines << line.toString();
        return lines;
    }
};

} // namespace mivel::test
