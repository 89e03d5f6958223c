#include "ui/morningcurtain.h"

#include "app/settingsstore.h"


namespace mivel {

double MorningCurtain::dayStart(const QDateTime &now)
{
    const QDateTime local = now.toLocalTime();
    // startOfDay copes with a day that begins inside a daylight-saving gap.
    return double(local.date().startOfDay().toSecsSinceEpoch());
}

bool MorningCurtain::claim(SettingsStore &settings, const QDateTime &now, Motion motion, Run run)
{
    const double day = dayStart(now);
    if (motion == Motion::Reduced)
        return false;
    const QString key = QLatin1String(kDayKey);
    if (settings.doubleValue(key) == day)
        return false;
    if (run == Run::Test)
        return false;
    settings.setValue(key, day);
    return true;
}

} // namespace mivel
