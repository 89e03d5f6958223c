#pragma once

// The facts the user asked the agent to remember, as every system prompt carries them. The
// app's are the remembered-facts file of the root's desktop services.

#include <QStringList>

namespace mivel {

class RememberedFacts
{
public:
    virtual ~RememberedFacts() = default;
    // The facts' texts in stored order (the newest last); none when there are none or the file
    // doesn't read.
    [[nodiscard]] virtual QStringList texts() = 0;
};

} // namespace mivel
