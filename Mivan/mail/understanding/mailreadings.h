#pragma once

// MailReadings: the one way into the mail readings for the areas that take them. The mail area
// implements it and the root hands it to every other area (`Area::useMailReadings`); an area
// that keeps something read from mail (bills, spending, subscriptions, orders, documents, ...)
// registers its own handlers and file routes from its own plug-in, and offers the reader what
// it asks of the feature (the open bills, the known payments). The mail area's plug-in knows
// no other area.
//
// Everything here is called on the main thread while the root is made, before the services
// start: the readings stored before a handler registered reach it when the reader starts.
// Whatever is handed in is used until the mail area shuts down.
//
// These headers (this one and the mail headers it includes) are the mail readings' own types:
// the only mail headers another area's plug-in includes.

#include "mail/filereading.h"
#include "mail/mailitem.h"
#include "mail/mailsense.h"
#include "mail/understanding/featurehandlers.h"
#include "mail/understanding/readingprompt.h"
#include "mail/understanding/textsense.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class MailReadings
{
public:
    // The reader's one-item read of a file's text as a mail (a receipt, a document): its
    // prepared readings; nothing when reading isn't allowed or the AI gave nothing usable.
    using ReadAlone = std::function<QCoro::Task<std::optional<QList<MailSense::Reading>>>(MailItem item, QDateTime now)>;
    using OpenBills = std::function<QList<MailSense::OpenBill>(QDateTime now)>;
    using KnownPayments = std::function<QList<KnownPayment>(QDateTime now)>;

    virtual ~MailReadings() = default;

    // The feature's readings go to `handler` from now on (the routing's table in
    // featurehandlers.h says which kinds).
    virtual void registerHandler(ReadingFeature feature, std::shared_ptr<FeatureHandler> handler) = 0;
    // Files of `kind` (a mail's attachment, a dropped file) go to `route`.
    virtual void setFileRoute(FileRouteKind kind, std::shared_ptr<FileRoute> route) = 0;
    // What the reader offers the AI with each batch: the open bills and the known payments.
    virtual void offerOpenBills(OpenBills bills) = 0;
    virtual void offerKnownPayments(KnownPayments payments) = 0;

    // Whether mail may be read now: consent is yes, reading isn't paused, the area is up.
    [[nodiscard]] virtual bool readingAllowed() const = 0;
    // The reader's one-item read (see ReadAlone).
    [[nodiscard]] virtual ReadAlone readAlone() = 0;
    // How many mails couldn't be read and why ("3 emails couldn't be read (…). Update tries them
    // again."); none while every mail was read. Main thread.
    [[nodiscard]] virtual std::optional<QString> unreadMail() const = 0;
    // The text classifier over the same background turn (merchant categories, shop names).
    [[nodiscard]] virtual TextSense &textSense() = 0;
};

} // namespace mivel
