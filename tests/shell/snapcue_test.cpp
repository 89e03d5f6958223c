// The snap cue panel over a stand-in dictation: shown, it is a frameless window whose strip
// shows the listening line; hidden again when asked; placed under the panel's anchor on screen.
#include "shell/snapcue.h"

#include "support/wait.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QVariantList>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

// What the strip reads of the dictation.
class StandInDictation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString strip MEMBER strip NOTIFY changed)
    Q_PROPERTY(QString overVoice MEMBER overVoice NOTIFY changed)
    Q_PROPERTY(QString problem MEMBER problem NOTIFY changed)
    Q_PROPERTY(bool canOpenSettings MEMBER canOpenSettings NOTIFY changed)
    Q_PROPERTY(QVariantList barHeights MEMBER barHeights NOTIFY changed)
public:
    QString strip = QStringLiteral("listening");
    QString overVoice;
    QString problem;
    bool canOpenSettings = false;
    QVariantList barHeights{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    Q_INVOKABLE void dismissProblem() {}
    Q_INVOKABLE void openSettings() {}
    Q_INVOKABLE void stopSpeaking() {}
Q_SIGNALS:
    void changed();
};

} // namespace

TEST(SnapCue, ShowsTheListeningStripUnderTheAnchorAndHides)
{
    StandInDictation dictation;
    SnapCue cue(&dictation);
    EXPECT_FALSE(cue.shown());
    const QRect anchor(600, 0, 24, 24);
    cue.show(anchor);
    ASSERT_TRUE(cue.window()) << "the cue's view failed to load";
    EXPECT_TRUE(cue.shown());
    EXPECT_TRUE(cue.window()->flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(cue.window()->flags() & Qt::WindowDoesNotAcceptFocus);
    auto *strip = cue.window()->findChild<QQuickItem *>(QStringLiteral("snapCueStrip"));
    ASSERT_TRUE(strip);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_GT(strip->height(), 0);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(cue.window()->y(), std::min(anchor.bottom(), area.bottom()));
    EXPECT_LE(cue.window()->x() + SnapCue::kWidth, area.right() + 1);
    cue.hide();
    EXPECT_FALSE(cue.shown());
    // Without an anchor it comes at the top of the screen, inside it.
    cue.show(std::nullopt);
    EXPECT_TRUE(cue.shown());
    EXPECT_GE(cue.window()->x(), area.left());
}

#include "snapcue_test.moc"
