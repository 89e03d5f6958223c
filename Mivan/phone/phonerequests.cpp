#include "phone/phonerequests.h"

#include <QPointer>

namespace mivel::phone {

struct PhoneRequests::State {
    explicit State(Stores s) : stores(std::move(s)) {}
    Stores stores;
};

PhoneRequests::PhoneRequests(Stores stores, QObject *parent)
    : QObject(parent)
    , m_state(std::make_shared<State>(std::move(stores)))
{
}

PhoneRequests::~PhoneRequests()
{
    shutDown();
}

RequestHandler PhoneRequests::handler()
{
    QPointer<PhoneRequests> self(this);
    return [self](LinkRequest request, std::shared_ptr<LinkChannel> channel, QUuid device) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->handle(std::move(request), std::move(channel), device);
    };
}

void PhoneRequests::shutDown()
{
}

int PhoneRequests::waitingConfirmations() const
{
    return 0;
}

QCoro::Task<bool> PhoneRequests::handle(LinkRequest request, std::shared_ptr<LinkChannel> channel, QUuid device)
{
    Q_UNUSED(request);
    Q_UNUSED(channel);
    Q_UNUSED(device);
    co_return false;
}

} // namespace mivel::phone
