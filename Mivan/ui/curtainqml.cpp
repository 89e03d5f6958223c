#include "ui/curtainqml.h"

#include "app/environment.h"
#include "app/settingsstore.h"
#include "ui/morningcurtain.h"

namespace mivel {

bool CurtainQml::claim(bool reduceMotion) const
{
    return MorningCurtain::claim(settingsDefaults(), QDateTime::currentDateTime(),
                                 reduceMotion ? MorningCurtain::Motion::Reduced : MorningCurtain::Motion::Full,
                                 isTestRun() ? MorningCurtain::Run::Test : MorningCurtain::Run::Normal);
}

} // namespace mivel
