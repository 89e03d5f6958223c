#pragma once

// The promise row's verdicts kept in the signal marks store: "Done" records a done mark, "Not
// needed" a mark with the reason "already done"; either one is a promise mark of the promise's
// key with its app and source, joined by "|", as its place. Undoing brings back the mark the
// verdict replaced, unless a newer answer replaced it meanwhile.

#include "brief/briefpromiserow.h"

#include <QString>

#include <functional>

namespace mivel {
class SignalMarks;
}

namespace mivel::brief {

class SignalPromiseMarks final : public PromiseMarks
{
public:
    // The dedup key of a promise (its text and the person it was made to), as the promise
    // finder forms it.
    using KeyOf = std::function<QString(const Promise &promise)>;

    // `marks` outlives this and every undo it hands out.
    SignalPromiseMarks(SignalMarks &marks, KeyOf key);

    std::function<void()> setMarked(const Promise &promise, bool notNeeded) override;
    // A mark whose save failed is taken back again, and the failure said.
    std::expected<std::function<void()>, QString> mark(const Promise &promise, bool notNeeded) override;

    // "<app>|<source>"
    [[nodiscard]] static QString place(const Promise &promise);

private:
    SignalMarks &m_marks;
    KeyOf m_key;
};

} // namespace mivel::brief
