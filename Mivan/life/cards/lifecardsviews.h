#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.LifeCards` work on an engine (the money bento and its cards, LifeRow and
// LifeCardHeader for the page's lists); prepares the UI kit too.
void prepareLifeCards(QQmlEngine &engine);

} // namespace mivel
