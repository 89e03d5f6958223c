// The AI side and the cache file of the text classifier, for the fuzz target of its answers and
// prompts: the functions being fuzzed never ask the AI, read the reading switches, write the
// cache or log. Reaching any of these is a fault: the run stops there.
#include "agent/engines/backgroundai.h"
#include "app/environment.h"
#include "app/log.h"
#include "mail/understanding/understandingstatus.h"
#include "memory/memorytypes.h"
#include "platform/trash.h"

#include <cstdlib>

namespace mivel {

QCoro::Task<std::optional<QString>> BackgroundAI::ask(BackgroundAITurns &, Work, QString, std::chrono::milliseconds)
{
    std::abort();
}
QCoro::Task<std::optional<QString>> BackgroundAI::answerWithChosenEngine(QString, std::shared_ptr<RunHandle>)
{
    std::abort();
}
bool understandingEnabled(const SettingsStore &) { std::abort(); }
std::expected<void, QString> renameWithoutReplacing(const QString &, const QString &) { std::abort(); }
bool writeFully(int, const QByteArray &) { std::abort(); }
QString dataFolder() { std::abort(); }
void logLine(const QString &) { std::abort(); }
const QLoggingCategory &lcMemory() { std::abort(); }

} // namespace mivel
