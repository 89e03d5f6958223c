#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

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
    explicit AppearanceQml(QObject *parent = nullptr);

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
    bool m_reduceMotion = false;
};

} // namespace mivel
