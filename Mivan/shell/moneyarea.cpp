#include "shell/moneyarea.h"

#include "agent/tools/toolcatalogue.h"
#include "apps/readfile.h"
#include "money/moneystore.h"
#include "money/moneytools.h"
#include "platform/tesseracttextrecognizer.h"

#include <QDir>

namespace mivel {

MoneyArea::MoneyArea()
    : m_ledger(std::make_unique<MoneyStore>(MoneyStore::defaultFile()))
    , m_recognizer(std::make_shared<TesseractTextRecognizer>())
{
}

MoneyArea::~MoneyArea() = default;

void MoneyArea::addTools(ToolCatalogue &catalogue)
{
    catalogue.addTools([this] {
        MoneyToolEnv env;
        env.ledger = m_ledger.get();
        env.recognizer = m_recognizer;
        // The folders read_file refuses (keys, passwords, sign-in tokens) are refused here too.
        env.refusePath = [](const QString &path) { return ReadFile::secretReason(path, QDir::homePath()); };
        return moneyTools(env);
    });
}

} // namespace mivel
