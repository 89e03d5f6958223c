#include "routines/routinerunner.h"

namespace mivel {

QCoro::Task<QuietRun> runToolQuietly(QString name, ToolArguments arguments, ToolContextPtr context,
                                     ToolRegistry registry)
{
    // The registry keeps itself and the context alive for the run.
    QCoro::Task<ToolReply> running = registry.run(std::move(name), std::move(arguments), std::move(context));
    const ToolReply reply = co_await std::move(running);
    co_return QuietRun{reply.text, reply.isError};
}

} // namespace mivel
