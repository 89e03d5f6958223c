#include "agent/sidechat/sidechatservices.h"

namespace mivel {

std::shared_ptr<SideChatServices> SideChatServices::standard()
{
    static const std::shared_ptr<SideChatServices> services = std::make_shared<SideChatServices>();
    return services;
}

} // namespace mivel
