#include "ui/freedmemory.h"

#include <QCoreApplication>
#include <QTimer>

#include <malloc.h>

namespace mivel {

void giveBackFreedMemory()
{
    static bool pending = false;
    if (pending || !QCoreApplication::instance())
        return;
    pending = true;
    // What the window's deferred deletions free is freed by then too.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        pending = false;
        malloc_trim(0);
    });
}

} // namespace mivel
