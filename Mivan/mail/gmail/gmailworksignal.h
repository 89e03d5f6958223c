#pragma once

#include <QObject>

namespace mivel::gmail {

// Signals one finished piece of concurrent work.
class WorkSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void finished();
};

} // namespace mivel::gmail
