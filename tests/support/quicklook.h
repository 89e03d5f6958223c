#pragma once

// The set-up a Qt Quick test program shares: numbers and dates in US English, the desktop's look
// switched from QML (`setDark`, `setReduceMotion`), dark to start with, and the build folder as
// "screenshotFolder" for the pictures a test leaves behind.

#include "ui/fakeappearancesettings.h"

#include <QObject>
#include <QString>

#include <functional>

class QQmlEngine;

namespace mivel::test {

// The desktop's look as the views read it; a test's fixture may be one, to switch it itself.
class Look : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void setDark(bool dark);
    Q_INVOKABLE void setReduceMotion(bool reduce);
    [[nodiscard]] AppearanceSettings &appearance() { return m_appearance; }

private:
    FakeAppearanceSettings m_appearance;
};

// The Qt Quick test's set-up object: `look` is put in the root context under `name` after the
// views' module is prepared with `prepare`; `cleanup` runs when the tests end. A program's Setup
// derives from it and owns its look.
class QuickLookSetup : public QObject
{
    Q_OBJECT
public:
    using Prepare = std::function<void(QQmlEngine &)>;
    QuickLookSetup(Look &look, QString name, Prepare prepare, std::function<void()> cleanup = {});

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();

private:
    Look &m_look;
    QString m_name;
    Prepare m_prepare;
    std::function<void()> m_cleanup;
};

} // namespace mivel::test
