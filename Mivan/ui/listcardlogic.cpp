#include "ui/listcardlogic.h"

#include <QCoreApplication>

#include <algorithm>

namespace mivel {

int ListCardLogic::visibleRows(int rowCount, int collapsed, bool showAll)
{
    const int rows = std::max(rowCount, 0);
    return showAll ? rows : std::clamp(collapsed, 0, rows);
}

bool ListCardLogic::hasToggle(int rowCount, int collapsed)
{
    return std::max(collapsed, 0) < rowCount;
}

QString ListCardLogic::toggleText(int rowCount, int collapsed, bool showAll)
{
    if (showAll)
        return QCoreApplication::translate("ListCardView", "Show fewer");
    const int hidden = std::max(rowCount - std::max(collapsed, 0), 0);
    return QCoreApplication::translate("ListCardView", "Show %n more", nullptr, hidden);
}

} // namespace mivel
