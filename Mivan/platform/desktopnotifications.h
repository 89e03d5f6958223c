#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <QList>

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace mivel {

// What opening a notice asks the app to do: a route ("mivel:week-brief") or a request for the
// assistant, which then runs with all its tools. It can only be made from text written into the
// program, never from text assembled at run time, so words taken from mail or a web page can't
// become a request that runs without the user typing it. Such text belongs in the notice's body.
class NoticePrompt
{
public:
    template<std::size_t N>
    consteval NoticePrompt(const char (&text)[N]) // NOLINT: implicit on purpose, literals only
        : m_text(text, N - 1)
    {
    }

    // The one request made at run time: adding a blood test report that couldn't be read on this
    // computer, around a link of the app's own lab inbox (a folder "lab-inbox" holding a link
    // named by a UUID, with its extension's letters and digits). Any other path gives none, so no
    // outside text can reach a request this way.
    [[nodiscard]] static std::optional<NoticePrompt> labReportRequest(const QString &inboxLink);
    // Such a request read back from its text (a held notice's, after a restart); none unless the
    // text is exactly the request `labReportRequest` makes around such a link.
    [[nodiscard]] static std::optional<NoticePrompt> labReportRequestOf(const QString &text);

    // A meeting notice's route, "mivel:meeting-brief-" and the number meeting preparation gave
    // the meeting this run; that area forms the request when the notice is opened, so the
    // meeting's title and people (outside text) are never kept in a notice.
    [[nodiscard]] static NoticePrompt meetingBriefRoute(quint32 number);

    // A trip reminder's request, naming the trip by a phrase the app forms itself: a flight
    // ("my flight LH 1234"), a city of the built-in airport table, "my trip on " and a date, or a
    // country's name from the locale. The phrase may hold letters, digits, blanks and . , ' ( ) -
    // only, at most 80 of them; anything else gives none.
    enum class TripAsk { CheckIn, EntryRules, Authorisation, Visa, Packing };
    [[nodiscard]] static std::optional<NoticePrompt> tripRequest(TripAsk ask, const QString &phrase);
    // Such a request read back from its text; none unless it is exactly one `tripRequest` makes.
    [[nodiscard]] static std::optional<NoticePrompt> tripRequestOf(const QString &text);

    // A document renewal notice's request: "My " + the document's kind in lower case (one of the
    // app's own kinds: "passport", "id card", "driving licence", "residence permit", "visa",
    // "insurance", "warranty", "contract", "car", "document") + " " + its expiry line as the app
    // writes it ("expires in 12 days · 3 Mar 2027", "expired 3 Mar 2027"; starting "expire", at
    // most 48 letters, digits, blanks and · , . / -) + ". Help me renew it: what do I need, and
    // where do I book it?". Anything else gives none. The document's own title stays in the notice.
    [[nodiscard]] static std::optional<NoticePrompt> renewalRequest(const QString &kind, const QString &expiry);
    // Such a request read back from its text; none unless it is exactly one `renewalRequest` makes.
    [[nodiscard]] static std::optional<NoticePrompt> renewalRequestOf(const QString &text);

    [[nodiscard]] QString text() const { return QString::fromUtf8(m_text.data(), qsizetype(m_text.size())); }
    friend bool operator==(const NoticePrompt &a, const NoticePrompt &b) { return a.m_text == b.m_text; }

private:
    explicit NoticePrompt(std::string_view kept) : m_text(kept) {}
    std::string_view m_text;
};

struct DesktopNotification {
    DesktopNotification(QString title_, QString body_, std::optional<NoticePrompt> prompt_ = std::nullopt,
                        QUrl link_ = {})
        : title(std::move(title_))
        , body(std::move(body_))
        , prompt(prompt_)
        , link(std::move(link_))
    {
    }

    QString title;
    QString body;
    // What opening the notice does; none just opens the app.
    std::optional<NoticePrompt> prompt;
    // A web page opening the notice shows instead (an update's download page, say).
    QUrl link;
    // A saved chat opening the notice shows instead (a conversation that finished while the
    // user was elsewhere).
    std::optional<QUuid> chat;
    // Whether the desktop plays its notice sound: a question waiting for an answer and a
    // reminder set for its minute do; every other notice arrives silently.
    bool sound = false;
};

// A button on a notice: the key its press reports and the label shown.
struct NoticeButton {
    QString key;
    QString label;
};

// What became of a notice posted with buttons, as its watcher hears it.
struct NoticeEvent {
    enum class Kind {
        Pressed,   // the user pressed the button `button`
        Dismissed, // the user closed the notice
        Gone,      // it closed otherwise (expired, closed by the service) and can't be answered
        NotShown,  // the service refused it, isn't there, or shows no buttons when they were required
    };
    Kind kind = Kind::Gone;
    QString button;
};

// The desktop's notification service (org.freedesktop.Notifications): posts notices and reports
// the ones the user opens. Only notices this object posted are reported.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    using Handle = quint64;

    // Hears whether a notice was shown: true once the service took it, false when the service
    // refused it or isn't there.
    using Shown = std::function<void(bool shown)>;
    // Posts a notice; the service's answer arrives later and `shown` (when set) hears it, never
    // after this object went. A failure is logged too; it isn't retried here.
    virtual void post(const DesktopNotification &notification, Shown shown = {}) = 0;

    // Posts a notice with buttons and stays until the user answers or it closes. A click on its
    // body opens it as `post`'s notices open (and the notice stays). `watch` hears each button
    // pressed and, last, how it ended; nothing after `close`. With `requireButtons`, a service
    // that shows no buttons gets no notice and `watch` hears NotShown.
    virtual Handle postWithButtons(const DesktopNotification &notification, const QList<NoticeButton> &buttons,
                                   bool requireButtons, std::function<void(const NoticeEvent &event)> watch) = 0;
    // Takes a notice posted with buttons off the screen; its watcher hears nothing more.
    virtual void close(Handle handle) = 0;

    // Called when the user opens one of our notices, with that notice's prompt.
    std::function<void(const std::optional<NoticePrompt> &prompt)> onOpen;
    // Called instead for a notice with a link.
    std::function<void(const QUrl &link)> onOpenLink;
    // Called instead for a notice about a saved chat, with the chat's id.
    std::function<void(const QUuid &chat)> onOpenChat;
};

} // namespace mivel
