#include "agent/chat/card.h"

#include <charconv>
#include <cmath>

namespace mivel {

namespace {

constexpr std::pair<Card::Plan::Status, const char *> kStatusNames[] = {
    {Card::Plan::Status::Pending, "pending"}, {Card::Plan::Status::Running, "running"},
    {Card::Plan::Status::Done, "done"},       {Card::Plan::Status::Failed, "failed"},
    {Card::Plan::Status::Skipped, "skipped"},
};

} // namespace

QString planStatusName(Card::Plan::Status status)
{
    for (const auto &[value, name] : kStatusNames)
        if (value == status)
            return QString::fromLatin1(name);
    return {};
}

std::optional<Card::Plan::Status> planStatusFromName(const QString &name)
{
    for (const auto &[value, text] : kStatusNames)
        if (name == QLatin1String(text))
            return value;
    return std::nullopt;
}

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    char buffer[64];
    // Plain digits between 1e-4 and 2^53 (where every whole number is exact), an exponent
    // outside, as a double's usual description does.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // Scientific text already reads "1e+16"; plain whole numbers get their ".0".
    if (plain && text.find('.') == std::string::npos)
        text += ".0";
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

} // namespace mivel
