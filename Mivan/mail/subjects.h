#pragma once

// A mail subject without the reply and forward markers that mail programs put in front of it
// ("Re:", "Fwd:", "AW:", "WG:", "TR:", "RV:", "SV:", "VS:", "I:", "R:", "Enc:", "Doorst:").
// Mail reading keeps the cleaned subject of every mail it hands on; the trips take it for the
// source line of a trip found in mail.

#include <QString>

namespace mivel {

// Trims spaces and tabs at both ends, then drops markers at the very start, in any order and
// number, case ignored, no space needed after the colon. When nothing would be left, the
// subject as given (untrimmed).
[[nodiscard]] QString cleanSubject(const QString &subject);

} // namespace mivel
