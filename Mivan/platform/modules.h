#pragma once

#include <QString>
#include <QStringList>

#include <expected>

namespace mivel {

// Parts of Mivel that need a large library (PDF reading, text recognition, HEIF pictures,
// locked PDFs, the mail index) are built as loadable modules, libmivel_<name>.so, so that the
// library is only mapped into the app when a feature first uses it, not at every launch. A
// module is looked for in the "lib" folder beside the executable, then in "../lib/mivel" from it
// (installed), then in the build's own module folder; MIVEL_MODULE_PATH, when set, is the one
// folder looked in instead. It is loaded once and stays loaded; loading is safe from any thread.
namespace modules {

// The address of the function `symbol` in module `name`, loading the module the first time; or,
// in the user's words, why it isn't there.
[[nodiscard]] std::expected<void *, QString> function(const QString &name, const char *symbol);

// The same, typed: `F` is the function's type.
template<class F>
[[nodiscard]] std::expected<F *, QString> function(const QString &name, const char *symbol)
{
    auto found = function(name, symbol);
    if (!found)
        return std::unexpected(found.error());
    return reinterpret_cast<F *>(*found);
}

// Where modules are looked for, in order.
[[nodiscard]] QStringList folders();

// The same as function() with the module looked for in `folders` only.
[[nodiscard]] std::expected<void *, QString> function(const QString &name, const char *symbol,
                                                      const QStringList &folders);

} // namespace modules
} // namespace mivel
