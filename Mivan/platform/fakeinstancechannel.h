#pragma once

#include "platform/instancechannel.h"

#include <QList>

namespace mivel {

// Test double: the role is set by the test; forwarded requests are kept.
class FakeInstanceChannel final : public InstanceChannel
{
    Q_OBJECT
public:
    using InstanceChannel::InstanceChannel;

    [[nodiscard]] std::expected<Role, QString> claim() override { return role; }
    [[nodiscard]] std::expected<void, QString> listen() override { return {}; }
    [[nodiscard]] std::expected<void, QString> forward(const InstanceRequest &request) override
    {
        forwarded.append(request);
        return {};
    }
    void request(const InstanceRequest &r) { Q_EMIT requested(r); }

    Role role = Role::Primary;
    QList<InstanceRequest> forwarded;
};

} // namespace mivel
