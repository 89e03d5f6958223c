#pragma once

// What the assistant knows of the user's routine: name, working hours, training days and
// session length, the kinds of movement they like, and their goals. The first-run window fills
// it; the coach reads it to suggest movement at free times. Kept as the JSON object of the
// "coach.profile" setting; a missing or unreadable value is the default profile (not set up).

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace mivel {

class SettingsStore;

struct UserProfile {
    enum class Movement { Gym, Run, Cycling, Swim, Walk, Yoga, Mobility, Breathing };
    enum class Goal { Energy, Fitness, Strength, Weight, Sleep, Stress, Money };
    // When the user likes to move.
    enum class Window { BeforeWork, Lunch, AfterWork, Flexible };
    enum class Job { Tech, Design, Business, Sales, Health, Education, Trades, Student };
    enum class Posture { Desk, Mixed, OnFeet };
    // Where the assistant should help.
    enum class LifeArea { Focus, Inbox, Time, Mac, Health, Learning, Money, Home, Travel };
    enum class Tone { Brief, Friendly, Detailed };

    QString name;
    int workStart = 9;
    int workEnd = 18;
    // Working days in calendar numbering, Sunday = 1 ... Saturday = 7 (not Qt's Monday = 1:
    // convert with `qtDayOfWeek`), in the order they were switched on.
    QList<int> workdays{2, 3, 4, 5, 6};
    int trainingDaysPerWeek = 3;
    int sessionMinutes = 45;
    QList<Movement> activities{Movement::Gym, Movement::Walk};
    QList<Goal> goals;
    Window preferredWindow = Window::AfterWork;
    bool onboarded = false;
    std::optional<Job> job;
    Posture posture = Posture::Desk;
    QList<LifeArea> areas{LifeArea::Focus, LifeArea::Inbox, LifeArea::Time, LifeArea::Mac};
    Tone tone = Tone::Brief;
    std::optional<bool> hideWeight;
    std::optional<bool> hideCalories;
    std::optional<bool> noDiet;

    bool operator==(const UserProfile &) const = default;

    // The stored profile, or the default one.
    [[nodiscard]] static UserProfile load(const SettingsStore &settings);
    void save(SettingsStore &settings) const;

    // The name to greet the user with: the profile's, else the account's full name, else its
    // login name.
    [[nodiscard]] QString displayName() const;

    // The paragraph about the user for the assistant's standing instructions ("About the user:
    // Sam, works in tech & engineering, mostly sitting at work. Works 9:00–18:00 on Mon, Tue, ...
    // Keep answers very short."); none until the user is onboarded. Weekdays by `locale`'s short
    // names in calendar order (days outside 1–7 left out); the name stripped of control
    // characters and cut to kPromptNameLimit characters, since it goes into every request.
    [[nodiscard]] std::optional<QString> promptText(const QLocale &locale) const;
    static constexpr qsizetype kPromptNameLimit = 80;

    [[nodiscard]] static QString title(Job job);           // "Tech & engineering", ...
    [[nodiscard]] static QString title(Posture posture);   // "Mostly sitting", ...
    [[nodiscard]] static QString title(LifeArea area);     // "Work & focus", ...

    [[nodiscard]] static QString rawValue(Movement movement); // "gym", "run", "cycling", ...
    [[nodiscard]] static QString rawValue(Goal goal);         // "energy", "fitness", ...
    [[nodiscard]] static QString shownName(Movement movement); // "Gym", "Bike ride", ...
    [[nodiscard]] static QString shownName(Goal goal);         // "More energy", ...
    // What a movement looks like wherever it is shown: `shownName` is its title; its symbol
    // name (as `Symbol` takes it), its tint as hex text, and its effort class (3 hard, 2
    // moderate, 1 light), by which the coach ranks movements.
    [[nodiscard]] static QString symbol(Movement movement);   // "dumbbell.fill", ...
    [[nodiscard]] static QString tint(Movement movement);     // "#EF4444", ...
    [[nodiscard]] static int intensity(Movement movement);
    // The movement or window stored as `raw` (exact, case-sensitive); none for any other text.
    [[nodiscard]] static std::optional<Movement> movementFromRaw(const QString &raw);
    [[nodiscard]] static std::optional<Window> windowFromRaw(const QString &raw);
    [[nodiscard]] static QString title(Window window);        // "Before work", "At lunch", ...
    // Every movement and window, in the order every list of them follows.
    static constexpr std::array kAllMovements{Movement::Gym,  Movement::Run,  Movement::Cycling,  Movement::Swim,
                                              Movement::Walk, Movement::Yoga, Movement::Mobility, Movement::Breathing};
    static constexpr std::array kAllWindows{Window::BeforeWork, Window::Lunch, Window::AfterWork, Window::Flexible};
    [[nodiscard]] static QString rawValue(Window window);     // "beforeWork", "lunch", ...
    [[nodiscard]] static QString rawValue(Job job);           // "tech", "design", ...
    [[nodiscard]] static QString rawValue(Posture posture);   // "desk", "mixed", "onFeet"
    [[nodiscard]] static QString rawValue(LifeArea area);     // "focus", "inbox", ...
    [[nodiscard]] static QString rawValue(Tone tone);         // "brief", "friendly", "detailed"

    // The first space-separated word of the account's full name (the GECOS field); empty when
    // the account has none.
    [[nodiscard]] static QString accountFirstName();
    // Qt's day of the week (Monday = 1 ... Sunday = 7) of a calendar day number (Sunday = 1).
    [[nodiscard]] static int qtDayOfWeek(int calendarDay) { return calendarDay == 1 ? 7 : calendarDay - 1; }

    static constexpr auto kProfileKey = "coach.profile";
    static constexpr auto kAutoKey = "coach.auto";
    static constexpr auto kAutoOfferedKey = "coach.autoOffered";
};

} // namespace mivel
