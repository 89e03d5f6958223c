#include "app/exceptionguard.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace mivel {

namespace {

// The readable type name of the exception being handled, e.g. "std::runtime_error".
QString currentExceptionTypeName()
{
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type)
        return QStringLiteral("unknown exception");
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                      std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : type->name());
}

} // namespace

std::expected<void, CaughtException> runCatchingException(const std::function<void()> &action)
{
    try {
        if (action)
            action();
        return {};
    } catch (const std::exception &e) {
        return std::unexpected(CaughtException{.message = currentExceptionTypeName() + QStringLiteral(": ")
                                                          + QString::fromUtf8(e.what())});
    } catch (...) {
        return std::unexpected(CaughtException{.message = currentExceptionTypeName() + QStringLiteral(": ")});
    }
}

} // namespace mivel
