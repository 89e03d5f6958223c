#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace mivel {

class AppearanceSettings;

// The desktop's appearance for the views: Appearance.dark and Appearance.reduceMotion follow the
// desktop's settings (see UiServices). Appearance.effects says whether the renderer draws shader
// effects (glows, blur, shadows): not under the software renderer. It is known before a view is
// in a window, where GraphicsInfo.api still reads Unknown: an effect gated on that alone was made,
// its blur shader built at run time, and dropped once the item was shown.
class AppearanceQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Appearance)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool effects READ effects CONSTANT)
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
    [[nodiscard]] static bool effects();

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
