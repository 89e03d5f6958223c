#include "agent/sidechat/pagecontext.h"

namespace mivel {

QString pageContext(DashboardSection section)
{
    return QStringLiteral("The user is asking from the ") + dashboardSectionTitle(section)
        + QStringLiteral(" section of the Mivel dashboard (") + dashboardSectionSubtitle(section)
        + QStringLiteral("). You can't see the page. \"This\", \"it\", ")
        + QStringLiteral("\"why is it low\" or \"what should I do\" mean what that section covers: look it up with "
                         "the matching tools before answering, and ")
        + QStringLiteral("never guess a figure. The answer shows in a narrow drawer beside the page: keep it short.");
}

QStringList sideChatSuggestions(DashboardSection section)
{
    switch (section) {
    case DashboardSection::Today:
        return {QStringLiteral("What matters most today?"), QStringLiteral("Plan the rest of my day"),
                QStringLiteral("What did I promise people this week?")};
    case DashboardSection::Health:
        return {QStringLiteral("Why is my recovery where it is?"), QStringLiteral("How did I sleep this week?"),
                QStringLiteral("What should I train tomorrow?")};
    case DashboardSection::Work:
        return {QStringLiteral("What did I get done this week?"), QStringLiteral("What's waiting on me?"),
                QStringLiteral("Write my standup from this week")};
    case DashboardSection::Life:
        return {QStringLiteral("Where did my money go this month?"), QStringLiteral("Which bills are due soon?"),
                QStringLiteral("Any subscriptions I don't use?")};
    case DashboardSection::Trips:
        return {QStringLiteral("What do I still need for my next trip?"), QStringLiteral("When is my next flight?"),
                QStringLiteral("Do I need a visa?")};
    case DashboardSection::Mac:
        return {QStringLiteral("Why is my computer slow?"), QStringLiteral("What's draining my battery?"),
                QStringLiteral("Free up some space")};
    case DashboardSection::Home:
        return {QStringLiteral("What's on at home?"), QStringLiteral("Anything to look after this week?"),
                QStringLiteral("What can you do at home?")};
    }
    return {};
}

} // namespace mivel
