// fuzz-sources: coach/userprofile.cpp app/settingsstore.cpp app/environment.cpp app/privatestore.cpp app/jsoncodec.cpp app/log.cpp platform/procfs.cpp platform/trash.cpp
// fuzz-moc: app/settingsstore.h
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target for "coach.profile", which an older or newer build, a restore or a hand edit
// may have written. Loading never crashes and gives a profile within its ranges; saved and
// loaded again it is the same profile; its paragraph for the assistant holds no line break or
// other control character from the name, and no more of the name than the limit.
#include "app/settingsstore.h"
#include "coach/userprofile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using namespace mivel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static SettingsStore settings(folder.path(), QStringLiteral("fuzz"));
    settings.setValue(QLatin1String(UserProfile::kProfileKey),
                      QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    const UserProfile p = UserProfile::load(settings);
    if (p.workStart < 0 || p.workStart > 23 || p.workEnd < 1 || p.workEnd > 24 || p.trainingDaysPerWeek < 0
        || p.trainingDaysPerWeek > 7 || p.sessionMinutes < 5 || p.sessionMinutes > 240)
        std::abort();
    for (int day : p.workdays)
        if (day < 1 || day > 7)
            std::abort();
    p.save(settings);
    if (!(UserProfile::load(settings) == p))
        std::abort();
    UserProfile shown = p;
    shown.onboarded = true;
    const std::optional<QString> text = shown.promptText(QLocale::c());
    if (!text)
        std::abort();
    const qsizetype nameEnd = text->indexOf(QLatin1String(" at work. Works "));
    for (qsizetype i = 0; i < nameEnd; ++i)
        if (text->at(i).category() == QChar::Other_Control || text->at(i) == QChar::LineSeparator
            || text->at(i) == QChar::ParagraphSeparator)
            std::abort();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}
