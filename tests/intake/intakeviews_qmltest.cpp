// Runs the file intake cards' Qt Quick tests (qml/tst_intake.qml) in a real window, with `look`
// to switch the desktop between light and dark; screenshots are left in the test's output folder.
#include "intake/qml/intakeviews.h"
#include "support/quicklook.h"

#include <QtQuickTest>

namespace mivel::test {

class Setup : public QuickLookSetup
{
public:
    Setup() : QuickLookSetup(m_look, QStringLiteral("look"), prepareIntakeViews) {}

private:
    Look m_look;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(intakeviews, mivel::test::Setup)
