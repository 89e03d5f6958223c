#pragma once

// Whether a text holds any of a few fixed words (ASCII), as the classifiers of sports and of
// error messages read them.

#include <QLatin1String>
#include <QString>

#include <initializer_list>

namespace mivel {

[[nodiscard]] inline bool containsAny(const QString &text, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (text.contains(QLatin1String(word)))
            return true;
    return false;
}

} // namespace mivel
