#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace mivel {

class AppearanceSettings;

// The desktop's appearance for the views: Appearance.dark and Appearance.reduceMotion follow the
// desktop's settings (see UiServices).
class AppearanceQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Appearance)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
public:
    // No default: the engine makes its instance with create() (Qt 6.4 prefers a default
    // constructor to the factory).
    explicit AppearanceQml(QObject *parent);
    // The engine's instance: dark whatever the desktop says when the engine uses the dark look.
    static AppearanceQml *create(QQmlEngine *qml, QJSEngine *js);

    // Dark whatever the desktop's appearance.
    void setDarkOnly(bool darkOnly);

    [[nodiscard]] bool dark() const;
    [[nodiscard]] bool reduceMotion() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void darkChanged();
    void reduceMotionChanged();

private:
    void follow();

    QPointer<AppearanceSettings> m_source;
    bool m_dark = false;
    bool m_darkOnly = false;
    bool m_reduceMotion = false;
};

} // namespace mivel
