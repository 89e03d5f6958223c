// The jump palette's model: what Return and a click do, that a command changing the user's data
// never runs without the user's yes and always leaves an undo, that failures are told, and the
// rows model under QAbstractItemModelTester.
#include "dashboard/palette/jumppalette.h"

#include "app/clocktext.h"

#include "support/wait.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroSignal>
#include <QColor>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mivel {
namespace {

using S = DashboardSection;

struct Shown {
    S section;
    std::optional<QString> focus;
    bool operator==(const Shown &) const = default;
};
struct Asked {
    S section;
    QString text;
    bool operator==(const Asked &) const = default;
};

// A palette over every place, with an "Update now"-like command, a bill that can be marked paid
// (and unmarked), and whatever a test adds.
struct Desk {
    QList<Shown> shown;
    QList<Asked> asked;
    QStringList ran;
    bool paid = false;
    std::optional<QString> updateFails;
    std::optional<QString> undoFails;
    QList<PaletteAction> extra;
    S onScreen = S::Life;

    QList<PaletteAction> commands()
    {
        QList<PaletteAction> list;
        list << PaletteAction{PaletteCommand{"Update now", "Mail, payments", "arrow.clockwise", "#60A5FA", false, {}},
                              [this] {
                                  ran << QStringLiteral("update");
                                  if (updateFails)
                                      return paletteDone(std::unexpected(*updateFails));
                                  return paletteDone();
                              },
                              {}, {}, {}};
        list << PaletteAction{PaletteCommand{"Mark Rent paid", "€900.00", "checkmark.circle", "#4ADE80", true, {}},
                              [this] {
                                  ran << QStringLiteral("paid");
                                  paid = true;
                                  return paletteDone();
                              },
                              QStringLiteral("Mark Rent paid?"), QStringLiteral("Marked Rent paid"),
                              [this] {
                                  if (undoFails)
                                      return paletteDone(std::unexpected(*undoFails));
                                  paid = false;
                                  return paletteDone();
                              }};
        list << extra;
        return list;
    }

    JumpPaletteServices services()
    {
        JumpPaletteServices s;
        QList<PalettePage> pages;
        for (S section : allDashboardSections()) {
            PalettePage page{section, {}};
            for (const PalettePlace &place : palettePlaceTable())
                if (place.section == section && place.focus)
                    page.places << AreaDashboardPlace{place.title, place.detail, place.symbol, *place.focus};
            pages << page;
        }
        s.places = palettePlaces(pages);
        s.commands = [this] { return commands(); };
        s.show = [this](S section, const std::optional<QString> &focus) { shown << Shown{section, focus}; };
        s.ask = [this](S section, const QString &text) { asked << Asked{section, text}; };
        s.section = [this] { return onScreen; };
        return s;
    }
};

QStringList titles(const JumpPalette &palette)
{
    QStringList out;
    QAbstractItemModel *model = palette.rowsModel();
    for (int i = 0; i < model->rowCount(); ++i)
        out << model->data(model->index(i, 0), model->roleNames().key("title")).toString();
    return out;
}

TEST(JumpPalette, ReturnChoosesTheFirstRow)
{
    struct Case {
        const char16_t *query;
        std::optional<Shown> shown;
        std::optional<Asked> asked;
        QStringList ran;
    };
    const Case cases[] = {
        // "sleep": the health page at its vitals part.
        {u"sleep", Shown{S::Health, QStringLiteral("vitals")}, std::nullopt, {}},
        {u"  Blood", Shown{S::Health, QStringLiteral("blood")}, std::nullopt, {}},
        {u"receipts", Shown{S::Life, QStringLiteral("vault")}, std::nullopt, {}},
        {u"home", Shown{S::Home, std::nullopt}, std::nullopt, {}},
        // Nothing matches: the side chat is asked the trimmed text, from the section on screen.
        {u" what did I spend on taxis? ", std::nullopt, Asked{S::Life, QStringLiteral("what did I spend on taxis?")}, {}},
        // Nothing typed: the first command runs.
        {u"", std::nullopt, std::nullopt, {QStringLiteral("update")}},
    };
    for (const Case &c : cases) {
        Desk desk;
        JumpPalette palette(desk.services());
        palette.setOpen(true);
        palette.setQuery(QString::fromUtf16(c.query));
        palette.submit();
        const std::string query = QString::fromUtf16(c.query).toStdString();
        EXPECT_EQ(desk.shown, c.shown ? QList<Shown>{*c.shown} : QList<Shown>{}) << query;
        EXPECT_EQ(desk.asked, c.asked ? QList<Asked>{*c.asked} : QList<Asked>{}) << query;
        EXPECT_EQ(desk.ran, c.ran) << query;
        EXPECT_FALSE(palette.isOpen()) << query;
    }
}

TEST(JumpPalette, ReturnNeverMarksABillPaidWithoutAYesAndAnUndo)
{
    Desk desk;
    JumpPalette palette(desk.services());
    palette.setOpen(true);
    // Typing the payee puts "Mark Rent paid" first.
    palette.setQuery(QStringLiteral("rent"));
    ASSERT_EQ(titles(palette).value(0), QStringLiteral("Mark Rent paid"));
    palette.submit();
    EXPECT_FALSE(desk.paid);
    EXPECT_TRUE(desk.ran.isEmpty());
    EXPECT_EQ(palette.question(), QStringLiteral("Mark Rent paid?"));
    EXPECT_TRUE(palette.isOpen());
    // Return again is not the yes.
    palette.submit();
    EXPECT_FALSE(desk.paid);
    // The yes runs it, closes the palette and offers the undo.
    palette.confirm();
    EXPECT_TRUE(desk.paid);
    EXPECT_FALSE(palette.isOpen());
    EXPECT_TRUE(palette.undo().shown());
    EXPECT_EQ(palette.undo().title(), QStringLiteral("Marked Rent paid"));
    palette.undo().undo();
    EXPECT_FALSE(desk.paid);
    EXPECT_FALSE(palette.undo().shown());
}

TEST(JumpPalette, AChangeAsksFromAClickTooAndANewQueryOrCancelDropsTheQuestion)
{
    Desk desk;
    JumpPalette palette(desk.services());
    palette.setOpen(true);
    palette.choose(1); // "Mark Rent paid" in the full list
    EXPECT_EQ(palette.question(), QStringLiteral("Mark Rent paid?"));
    palette.setQuery(QStringLiteral("r"));
    EXPECT_TRUE(palette.question().isEmpty());
    palette.confirm(); // nothing is waiting any more
    EXPECT_FALSE(desk.paid);
    palette.setQuery(QStringLiteral("rent"));
    palette.submit();
    palette.cancel();
    palette.confirm();
    EXPECT_FALSE(desk.paid);
    // Closing drops it as well.
    palette.submit();
    palette.setOpen(false);
    palette.confirm();
    EXPECT_FALSE(desk.paid);
    EXPECT_TRUE(desk.ran.isEmpty());
}

TEST(JumpPalette, AChangeWithoutAnUndoIsNotOffered)
{
    Desk desk;
    int runs = 0;
    desk.extra << PaletteAction{PaletteCommand{"Mark Water paid", "Bill", "checkmark.circle", "#4ADE80", true, {}},
                                [&runs] {
                                    ++runs;
                                    return paletteDone();
                                },
                                QStringLiteral("Mark Water paid?"), QStringLiteral("Marked Water paid"), {}};
    JumpPalette palette(desk.services());
    palette.setOpen(true);
    palette.setQuery(QStringLiteral("water"));
    EXPECT_EQ(titles(palette), (QStringList{paletteAskTitle(QStringLiteral("water"))}));
    palette.submit();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(desk.asked, (QList<Asked>{Asked{S::Life, QStringLiteral("water")}}));
}

TEST(JumpPalette, FailuresAreToldAndThePaletteStaysOpen)
{
    Desk desk;
    desk.updateFails = QStringLiteral("Mail can't be read now: the mail store is busy.");
    JumpPalette palette(desk.services());
    palette.setOpen(true);
    palette.submit();
    EXPECT_EQ(desk.ran, (QStringList{"update"}));
    EXPECT_TRUE(palette.isOpen());
    EXPECT_EQ(palette.error(), *desk.updateFails);
    // Typing again clears it.
    palette.setQuery(QStringLiteral("u"));
    EXPECT_TRUE(palette.error().isEmpty());

    // An undo that fails says so and stays offered.
    desk.undoFails = QStringLiteral("The bill list can't be saved: the disk is full.");
    palette.setQuery(QStringLiteral("rent"));
    palette.submit();
    palette.confirm();
    ASSERT_TRUE(desk.paid);
    palette.undo().undo();
    EXPECT_TRUE(desk.paid);
    EXPECT_TRUE(palette.undo().shown());
    EXPECT_EQ(palette.undo().error(), *desk.undoFails);
}

TEST(JumpPalette, OpeningStartsEmptyAndClosingNotifiesOnlyOnAChange)
{
    Desk desk;
    JumpPalette palette(desk.services());
    QSignalSpy opens(&palette, &JumpPalette::openChanged);
    palette.setOpen(false);
    EXPECT_EQ(opens.size(), 0);
    palette.setOpen(true);
    palette.setQuery(QStringLiteral("food"));
    palette.setOpen(false);
    palette.setOpen(true);
    EXPECT_EQ(opens.size(), 3);
    EXPECT_TRUE(palette.query().isEmpty());
    EXPECT_FALSE(palette.typed());
    EXPECT_EQ(palette.listHeight(), 420);
}

TEST(JumpPalette, TheRowsModelStaysConsistentWhileTyping)
{
    Desk desk;
    JumpPalette palette(desk.services());
    QAbstractItemModelTester tester(palette.rowsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    palette.setOpen(true);
    for (const char *query : {"h", "he", "hea", "health", "healthx", "", "rec", "\n", "bills"})
        palette.setQuery(QString::fromLatin1(query));
    QAbstractItemModel *model = palette.rowsModel();
    const QHash<int, QByteArray> roles = model->roleNames();
    auto at = [&](int row, const char *role) { return model->data(model->index(row, 0), roles.key(role)); };
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(at(0, "identity").toString(), QStringLiteral("go:Bills"));
    EXPECT_EQ(at(0, "kind").toString(), QStringLiteral("place"));
    EXPECT_EQ(at(0, "tint").value<QColor>(), QColor(QStringLiteral("#10B981"))); // the life section's
    EXPECT_EQ(at(0, "heading").toString(), QString());
    EXPECT_EQ(at(1, "kind").toString(), QStringLiteral("ask"));
    EXPECT_EQ(at(1, "identity").toString(), QString::fromUtf16(u"do:Ask Mivel \u201Cbills\u201D"));
    EXPECT_EQ(at(1, "detail").toString(), QStringLiteral("In the side chat"));
    EXPECT_EQ(at(1, "tint").value<QColor>(), QColor(QStringLiteral("#A78BFA")));
    palette.setQuery(QString());
    EXPECT_EQ(at(0, "heading").toString(), QStringLiteral("Do"));
    EXPECT_FALSE(at(0, "changesData").toBool());
    EXPECT_TRUE(at(1, "changesData").toBool());
    EXPECT_EQ(at(2, "heading").toString(), QStringLiteral("Go to"));
}

TEST(JumpPalette, TheFooterTellsWhenTheDashboardWasUpdated)
{
    const QDateTime nine(QDate(2026, 3, 2), QTime(9, 5));
    EXPECT_EQ(paletteStatus(QDateTime(), false, QLocale::c()), QString());
    // Before the first load there is nothing to tell, even while one runs.
    EXPECT_EQ(paletteStatus(QDateTime(), true, QLocale::c()), QString());
    EXPECT_EQ(paletteStatus(nine, true, QLocale::c()), QString::fromUtf16(u"Updating\u2026"));
    // The time alone, as the desktop's clock shows it (its 24 or 12 hours), in the locale's words.
    for (const QLocale &locale : {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedStates)})
        EXPECT_EQ(paletteStatus(nine, false, locale), QStringLiteral("Updated ") + clockText(QTime(9, 5), locale))
            << locale.name().toStdString();

    Desk desk;
    JumpPaletteServices services = desk.services();
    QDateTime updated;
    bool loading = false;
    services.updated = [&updated] { return updated; };
    services.loading = [&loading] { return loading; };
    services.locale = QLocale(QLocale::German, QLocale::Germany);
    JumpPalette palette(services);
    EXPECT_EQ(palette.status(), QString());
    QSignalSpy changes(&palette, &JumpPalette::statusChanged);
    updated = nine;
    palette.refreshStatus();
    palette.refreshStatus();
    EXPECT_EQ(palette.status(), QStringLiteral("Updated ") + clockText(QTime(9, 5), services.locale));
    EXPECT_EQ(changes.size(), 1);
    // Opening reads it again.
    loading = true;
    palette.setOpen(true);
    EXPECT_EQ(palette.status(), QString::fromUtf16(u"Updating\u2026"));
}

// A command whose work is still going: the palette waits for it and lets nothing else be chosen
// meanwhile; its end decides (closed with the undo, or open with the error).
class Held : public QObject
{
    Q_OBJECT
public:
    void finish(PaletteResult result)
    {
        outcome = std::move(result);
        Q_EMIT finished();
    }
    PaletteResult outcome;
Q_SIGNALS:
    void finished();
};

QCoro::Task<PaletteResult> waitFor(Held *held)
{
    co_await qCoro(held, &Held::finished);
    co_return held->outcome;
}

TEST(JumpPalette, WhileAChangeRunsNothingElseIsChosenAndItsEndDecides)
{
    Desk desk;
    Held held;
    int runs = 0;
    desk.extra << PaletteAction{PaletteCommand{"Mark Water paid", "Bill", "checkmark.circle", "#4ADE80", true, "bill:w"},
                                [&] {
                                    ++runs;
                                    return waitFor(&held);
                                },
                                QStringLiteral("Mark Water paid?"), QStringLiteral("Marked Water paid"),
                                [] { return paletteDone(); }};
    JumpPalette palette(desk.services());
    palette.setOpen(true);
    palette.setQuery(QStringLiteral("water"));
    palette.submit();
    palette.confirm();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(palette.busy());
    EXPECT_TRUE(palette.isOpen());
    // Another Return, a second yes, a click or a cancel while it runs: nothing.
    palette.submit();
    palette.confirm();
    palette.choose(1);
    palette.setQuery(QStringLiteral("rent"));
    palette.submit();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(desk.ran.isEmpty());
    EXPECT_TRUE(palette.question().isEmpty());
    EXPECT_FALSE(palette.undo().shown());
    held.finish({});
    ASSERT_TRUE(test::waitUntil([&] { return !palette.busy(); }));
    EXPECT_FALSE(palette.isOpen());
    EXPECT_EQ(palette.undo().title(), QStringLiteral("Marked Water paid"));

    // A change that fails after the palette was closed opens it again to say why.
    palette.setOpen(true);
    palette.setQuery(QStringLiteral("water"));
    palette.submit();
    palette.confirm();
    palette.setOpen(false);
    EXPECT_EQ(runs, 2);
    held.finish(std::unexpected(QStringLiteral("Couldn't save your bills, so Water isn't marked paid: the disk is full.")));
    ASSERT_TRUE(test::waitUntil([&] { return !palette.busy(); }));
    EXPECT_TRUE(palette.isOpen());
    EXPECT_EQ(palette.error(), QStringLiteral("Couldn't save your bills, so Water isn't marked paid: the disk is full."));
}

TEST(JumpPalette, TheUndoLeavesByItselfAndAFailedOneGetsTimeToBeRead)
{
    PaletteUndo undo(nullptr, std::chrono::milliseconds(200));
    int undos = 0;
    undo.offer(QStringLiteral("Marked Rent paid"), [&undos] {
        ++undos;
        return paletteDone(std::unexpected(QStringLiteral("The bill list can't be saved: the disk is full.")));
    });
    EXPECT_TRUE(undo.shown());
    undo.undo();
    EXPECT_EQ(undos, 1);
    EXPECT_TRUE(undo.shown());
    EXPECT_EQ(undo.error(), QStringLiteral("The bill list can't be saved: the disk is full."));
    ASSERT_TRUE(test::waitUntil([&] { return !undo.shown(); }, std::chrono::seconds(5)));
    undo.undo(); // gone: nothing runs
    EXPECT_EQ(undos, 1);
}

TEST(JumpPalette, TheFooterButtonUpdatesUnlessALoadRuns)
{
    Desk desk;
    JumpPaletteServices services = desk.services();
    int updates = 0;
    bool loading = false;
    services.updateNow = [&updates] { ++updates; };
    services.updated = [] { return QDateTime(QDate(2026, 3, 2), QTime(9, 5)); };
    services.loading = [&loading] { return loading; };
    JumpPalette palette(services);
    EXPECT_TRUE(palette.updateShown());
    palette.updateNow();
    EXPECT_EQ(updates, 1);
    loading = true;
    palette.refreshStatus();
    EXPECT_TRUE(palette.loading());
    palette.updateNow();
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(JumpPalette(desk.services()).updateShown()) << "no update control, no button";
}

} // namespace
} // namespace mivel

#include "jumppalette_test.moc"
