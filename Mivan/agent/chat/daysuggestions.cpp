#include "agent/chat/daysuggestions.h"

#include <cmath>

namespace mivel::daysuggestions {

QString chosenOverNote(const QString &droppedTitle)
{
    return QStringLiteral(" Chosen over \u201c") + droppedTitle.toLower() + QStringLiteral("\u201d for today.");
}

bool ranksBefore(double a, double b)
{
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return a > b;
}

} // namespace mivel::daysuggestions
