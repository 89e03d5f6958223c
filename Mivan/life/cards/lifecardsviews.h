#pragma once

class QQmlEngine;

namespace mivel {

// Makes `import Mivel.LifeCards` work on an engine (the money bento and its cards, the coming-up
// card, LifeRow and LifeCardHeader for the page's lists); prepares the UI kit and the health kit
// it draws on too.
void prepareLifeCards(QQmlEngine &engine);

} // namespace mivel
