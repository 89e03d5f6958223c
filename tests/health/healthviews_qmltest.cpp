// Runs the health page kit's Qt Quick tests (qml/tst_healthkit.qml) in a real window, with `look`
// to switch the desktop between light and dark; screenshots are left in the test's output folder.
#include "health/qml/healthviews.h"
#include "support/quicklook.h"

#include <QtQuickTest>

namespace mivel::test {

class Setup : public QuickLookSetup
{
public:
    Setup() : QuickLookSetup(m_look, QStringLiteral("look"), prepareHealthKit) {}

private:
    Look m_look;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(healthviews, mivel::test::Setup)
