#pragma once

// The answers and the position of the first-run conversation, shared by the window's frame and
// every page. The pages edit the answers in memory only; nothing is stored until the window's
// controller finishes (OnboardingWindow). Main thread only. Every setter notifies only when the
// value really changes. Every piece of view logic the pages need is here: titles, which choice
// is selected, the step list, the primary button, the hero's shape and video, the connect rows.

#include "coach/userprofile.h"
#include "onboarding/onboardingstep.h"

#include <QCoro/QCoroTask>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace mivel {

class OnboardingModel : public QObject
{
    Q_OBJECT
    // Navigation
    Q_PROPERTY(int index READ index NOTIFY positionChanged)
    Q_PROPERTY(bool forward READ forward NOTIFY positionChanged)
    Q_PROPERTY(QStringList steps READ stepNames NOTIFY stepsChanged)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY stepsChanged)
    Q_PROPERTY(QString step READ currentStepName NOTIFY positionChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY positionChanged)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY primaryChanged)
    Q_PROPERTY(bool lastStep READ lastStep NOTIFY positionChanged)
    // The hero
    Q_PROPERTY(int heroHeight READ heroHeight NOTIFY positionChanged)
    Q_PROPERTY(int heroShape READ heroShape NOTIFY positionChanged)
    Q_PROPERTY(QString heroSymbol READ heroSymbol NOTIFY positionChanged)
    Q_PROPERTY(QUrl heroVideo READ heroVideo NOTIFY positionChanged)
    // Answers
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY profileChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY profileChanged)
    Q_PROPERTY(QString job READ job NOTIFY profileChanged)
    Q_PROPERTY(QString posture READ posture NOTIFY profileChanged)
    Q_PROPERTY(int workStart READ workStart NOTIFY profileChanged)
    Q_PROPERTY(int workEnd READ workEnd NOTIFY profileChanged)
    Q_PROPERTY(QVariantList workdays READ workdays NOTIFY profileChanged)
    Q_PROPERTY(QStringList areas READ areas NOTIFY profileChanged)
    Q_PROPERTY(QString tone READ tone NOTIFY profileChanged)
    Q_PROPERTY(QString autonomy READ autonomy NOTIFY autonomyChanged)
    Q_PROPERTY(int trainingDays READ trainingDays NOTIFY profileChanged)
    Q_PROPERTY(QString frequencyLabel READ frequencyLabel NOTIFY profileChanged)
    Q_PROPERTY(int sessionMinutes READ sessionMinutes NOTIFY profileChanged)
    Q_PROPERTY(QStringList activities READ activities NOTIFY profileChanged)
    Q_PROPERTY(QStringList goals READ goals NOTIFY profileChanged)
    Q_PROPERTY(QString preferredWindow READ preferredWindow NOTIFY profileChanged)
    // Texts
    Q_PROPERTY(QString jobTitle READ jobTitle NOTIFY profileChanged)
    Q_PROPERTY(QString readyTitle READ readyTitle NOTIFY profileChanged)
    Q_PROPERTY(QVariantList promiseLines READ promiseLines NOTIFY promiseChanged)
    Q_PROPERTY(QString welcomeText READ welcomeText NOTIFY promiseChanged)
    // The connect page's rows, read again each time the page is drawn: {id, symbol, tint, title,
    // detail, done}, or {id, link: true, title, symbol} for the mail row's set-up link.
    Q_PROPERTY(QVariantList connectRows READ connectRows NOTIFY connectChanged)
    // Choices, in declaration order: {id, title, symbol, tint, detail?}
    Q_PROPERTY(QVariantList jobChoices READ jobChoices CONSTANT)
    Q_PROPERTY(QVariantList postureChoices READ postureChoices CONSTANT)
    Q_PROPERTY(QVariantList areaChoices READ areaChoices CONSTANT)
    Q_PROPERTY(QVariantList toneChoices READ toneChoices CONSTANT)
    Q_PROPERTY(QVariantList autonomyChoices READ autonomyChoices CONSTANT)
    Q_PROPERTY(QVariantList activityChoices READ activityChoices CONSTANT)
    Q_PROPERTY(QVariantList goalChoices READ goalChoices CONSTANT)
    Q_PROPERTY(QVariantList windowChoices READ windowChoices CONSTANT)
    Q_PROPERTY(QVariantList minuteChoices READ minuteChoices CONSTANT)
    Q_PROPERTY(QVariantList weekdayChoices READ weekdayChoices CONSTANT)
    // The window's own colours, by role.
    Q_PROPERTY(QVariantMap colours READ colours CONSTANT)
    Q_PROPERTY(bool canRestore READ canRestore CONSTANT)

public:
    // What a look at the user's mail found: how many accounts, and the readable ones (switched
    // on, not kept out) named in one text ("Gmail and Work"; empty when none is readable).
    struct MailFound {
        int accounts = 0;
        QString readable;
        bool operator==(const MailFound &) const = default;
    };

    struct Services {
        // Opens the settings window at a tab ("ai"); none: rows that need it are hidden.
        std::function<void(const QString &tab)> openSettings;
        // Opens the backup's restore window; none: the welcome page's restore button is hidden.
        std::function<void()> showRestore;
        // "ext.enabled": sharing with other AI apps is on.
        std::function<bool()> sharingOn;
        // Whether a wearable (WHOOP, else Fitbit) holds a sign-in; none: no wearables row (this
        // build connects none).
        std::function<bool()> wearableConnected;
        // Looks for the user's mail accounts; none: the mail could not be read. No service: no
        // mail row.
        std::function<QCoro::Task<std::optional<MailFound>>()> readMail;
        // Whether the user let Mivel use their calendars, the user saying yes to calendars and
        // reminders, and how many calendars the chosen folders hold. No `allowCalendar`: no
        // calendar row.
        std::function<bool()> calendarAllowed;
        std::function<void()> allowCalendar;
        std::function<int()> calendarCount;
        // The key that opens the panel ("Alt+Space"); empty when none is bound.
        std::function<QString()> summonKey;
        // Whether the app's icon is drawn in a status area (a tray); none: it isn't.
        std::function<bool()> statusIcon;
        // Where the hero's videos are looked for: resources first, then the data folder's
        // "Onboarding" folder.
        QString resourceFolder = QStringLiteral(":/mivel/onboarding");
        QString dataFolder;
        // Whether an illustration of the name is there (none: never).
        std::function<bool(const QString &name)> hasPicture;
    };

    explicit OnboardingModel(QObject *parent = nullptr);
    explicit OnboardingModel(Services services, QObject *parent = nullptr);

    // Replaces the conversation: the stored profile, the autonomy level, back at welcome.
    void reset(const UserProfile &profile, const QString &autonomy);

    [[nodiscard]] const UserProfile &profile() const { return m_profile; }
    void setProfile(const UserProfile &profile);
    [[nodiscard]] QList<OnboardingStep> activeSteps() const { return onboardingstep::activeSteps(m_profile); }
    [[nodiscard]] OnboardingStep currentStep() const;

    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] bool forward() const { return m_forward; }
    [[nodiscard]] QStringList stepNames() const;
    [[nodiscard]] int stepCount() const { return int(activeSteps().size()); }
    [[nodiscard]] QString currentStepName() const { return onboardingstep::rawValue(currentStep()); }
    [[nodiscard]] QString primaryTitle() const;
    [[nodiscard]] bool primaryEnabled() const;
    [[nodiscard]] bool lastStep() const { return m_index + 1 >= stepCount(); }
    [[nodiscard]] int heroHeight() const { return onboardingstep::heroHeight(currentStep()); }
    [[nodiscard]] int heroShape() const;
    [[nodiscard]] QString heroSymbol() const { return onboardingstep::symbol(currentStep()); }
    [[nodiscard]] QUrl heroVideo() const { return videoUrl(currentStepName()); }
    // The step's video: "onboarding-<step>" with "mp4", "mov" or "m4v", for each extension first
    // among the resources, then in the data folder's "Onboarding"; none when no file exists.
    [[nodiscard]] QUrl videoUrl(const QString &stepName) const;

    [[nodiscard]] QString name() const { return m_profile.name; }
    void setName(const QString &name);
    // The name trimmed of spaces and tabs, else the account's first name.
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString job() const;
    [[nodiscard]] QString posture() const { return UserProfile::rawValue(m_profile.posture); }
    [[nodiscard]] int workStart() const { return m_profile.workStart; }
    [[nodiscard]] int workEnd() const { return m_profile.workEnd; }
    [[nodiscard]] QVariantList workdays() const;
    [[nodiscard]] QStringList areas() const;
    [[nodiscard]] QString tone() const { return UserProfile::rawValue(m_profile.tone); }
    [[nodiscard]] QString autonomy() const { return m_autonomy; }
    [[nodiscard]] int trainingDays() const { return m_profile.trainingDaysPerWeek; }
    [[nodiscard]] QString frequencyLabel() const { return frequencyLabel(m_profile.trainingDaysPerWeek); }
    [[nodiscard]] static QString frequencyLabel(int count);
    [[nodiscard]] int sessionMinutes() const { return m_profile.sessionMinutes; }
    [[nodiscard]] QStringList activities() const;
    [[nodiscard]] QStringList goals() const;
    [[nodiscard]] QString preferredWindow() const { return UserProfile::rawValue(m_profile.preferredWindow); }

    [[nodiscard]] QString jobTitle() const;
    [[nodiscard]] QString readyTitle() const;
    [[nodiscard]] QVariantList promiseLines() const;
    // Who the assistant is, where it is found on this desktop (the status area only where one
    // draws its icon).
    [[nodiscard]] QString welcomeText() const;
    [[nodiscard]] QVariantList connectRows() const;

    [[nodiscard]] static QVariantList jobChoices();
    [[nodiscard]] static QVariantList postureChoices();
    [[nodiscard]] static QVariantList areaChoices();
    [[nodiscard]] static QVariantList toneChoices();
    [[nodiscard]] static QVariantList autonomyChoices();
    [[nodiscard]] static QVariantList activityChoices();
    [[nodiscard]] static QVariantList goalChoices();
    [[nodiscard]] static QVariantList windowChoices();
    [[nodiscard]] static QVariantList minuteChoices();
    [[nodiscard]] static QVariantList weekdayChoices();
    [[nodiscard]] static QVariantMap colours();

    // Moves by d steps (the frame's Back and primary button), clamped into the active steps.
    Q_INVOKABLE void go(int d);
    // "Restore a backup": the restore window opens and takes over; nothing here changes.
    Q_INVOKABLE void restoreBackup();
    [[nodiscard]] bool canRestore() const { return bool(m_services.showRestore); }
    Q_INVOKABLE void setJob(const QString &id);
    Q_INVOKABLE void setPosture(const QString &id);
    Q_INVOKABLE void toggleWorkday(int day);
    Q_INVOKABLE void stepWorkStart(int delta); // 5 ... 12
    Q_INVOKABLE void stepWorkEnd(int delta);   // 12 ... 23
    Q_INVOKABLE void toggleArea(const QString &id);
    Q_INVOKABLE void setTone(const QString &id);
    Q_INVOKABLE void setAutonomy(const QString &level); // "ask" or "act"
    Q_INVOKABLE void stepTraining(int delta);           // 0 ... 7
    Q_INVOKABLE void setSessionMinutes(int minutes);
    Q_INVOKABLE void toggleActivity(const QString &id);
    Q_INVOKABLE void toggleGoal(const QString &id);
    Q_INVOKABLE void setPreferredWindow(const QString &id);
    // Whether the tiles and cards have an illustration called `name`.
    Q_INVOKABLE bool hasPicture(const QString &name) const { return m_services.hasPicture && m_services.hasPicture(name); }
    // A connect row's "Connect".
    Q_INVOKABLE void connectRow(const QString &id);
    // The connect page came on screen: its rows are read again.
    Q_INVOKABLE void refreshConnect();

    // What the last look at the mail found; none before the first.
    [[nodiscard]] std::optional<MailFound> mailFound() const { return m_mail; }
    [[nodiscard]] bool mailConnected() const { return m_mail && m_mail->accounts > 0; }
    [[nodiscard]] bool calendarConnected() const { return m_calendarAllowed; }

Q_SIGNALS:
    void positionChanged();
    void stepsChanged();
    void primaryChanged();
    void profileChanged();
    void autonomyChanged();
    void promiseChanged();
    void connectChanged();

private:
    void setIndex(int index);
    static QCoro::Task<void> lookForMail(QPointer<OnboardingModel> self);
    [[nodiscard]] QString mailDetail() const;
    [[nodiscard]] QString calendarDetail() const;

    Services m_services;
    UserProfile m_profile;
    QString m_autonomy = QStringLiteral("ask");
    int m_index = 0;
    bool m_forward = true;
    std::optional<MailFound> m_mail;
    // Counts the looks for mail: only the latest look's answer is kept, whichever ends last.
    quint64 m_mailLook = 0;
    bool m_calendarAllowed = false;
};

// Moves `item` to the end when absent, removes its first occurrence when present.
template<class T>
void toggleChoice(QList<T> &list, const T &item)
{
    const qsizetype at = list.indexOf(item);
    if (at >= 0)
        list.removeAt(at);
    else
        list.append(item);
}

} // namespace mivel
