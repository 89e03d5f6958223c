#pragma once

#include "home/tv/tvmodel.h"

#include <QCoro/QCoroTask>

namespace mivel::tv {

// One brand's driver: stateless; every operation opens its own connection and closes it
// before it returns. Failures are TVError; a change the brand cannot make is refused with
// TVError::cant and a sentence of its own.
class TVDriver
{
public:
    virtual ~TVDriver() = default;
    [[nodiscard]] virtual QCoro::Task<TVResult<TVState>> state(TVConnection tv, TVContext context) const = 0;
    [[nodiscard]] virtual QCoro::Task<TVResult<TVDone>> send(TVChange change, TVConnection tv, TVContext context) const = 0;
};

// The one driver of each brand.
[[nodiscard]] const TVDriver &driverFor(TVBrand brand);

inline QString cantDoThat() { return QStringLiteral("A TV can't do that."); }
// No name is the page's "Change on TV", offered when the TV listed no inputs.
inline QString noInputCalled(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("This TV didn't list its inputs: choose one with its remote.");
    return QStringLiteral("This TV has no input called ") + name + u'.';
}

} // namespace mivel::tv
