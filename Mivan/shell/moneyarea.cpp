#include "shell/moneyarea.h"

#include "agent/tools/toolcatalogue.h"
#include "apps/readfile.h"
#include "app/environment.h"
#include "money/billexpense.h"
#include "money/bills.h"
#include "money/billtools.h"
#include "money/brands.h"
#include "money/moneystore.h"
#include "money/moneytools.h"
#include "platform/tesseracttextrecognizer.h"

#include <QDir>

namespace mivel {

namespace {

// The catalogue brand of a payment line, looked up in its merchant name, so that a payment
// processor's prefix ("PAYPAL *HULU") never stands for the brand behind it.
MoneyLookups ledgerLookups()
{
    MoneyLookups lookups;
    lookups.brand = [](const QString &text) -> std::optional<MoneyLookups::Brand> {
        if (const auto brand = Brand::match(merchantName(text)))
            return MoneyLookups::Brand{brand->id, brand->name};
        return std::nullopt;
    };
    return lookups;
}

} // namespace

MoneyArea::MoneyArea()
    : m_ledger(std::make_unique<MoneyStore>(MoneyStore::defaultFile(), ledgerLookups()))
    , m_bills(std::make_unique<Bills>(dataFolder()))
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
        QList<ToolPtr> tools = moneyTools(env);
        BillToolServices bills;
        bills.bills = m_bills.get();
        // The ledger's payments, newest first, for settling bills by what was spent.
        bills.expenses = [ledger = m_ledger.get()] {
            std::vector<BillExpense> payments;
            for (const Expense &e : ledger->all())
                if (e.amount < 0)
                    payments.push_back(BillExpense{e.id, e.amount, e.currency, e.date, e.merchant, e.ref});
            return payments;
        };
        tools += billTools(bills);
        return tools;
    });
}

} // namespace mivel
