#pragma once

// AnswerDocument for the views: "AnswerRows { source: item.state }" gives the rows of a text
// item (prose stretches and code blocks) and follows its stream.

#include "agent/panel/answerdocument.h"

#include <QtQml/qqmlregistration.h>

namespace mivel {

class AnswerRows : public AnswerDocument
{
    Q_OBJECT
    QML_ELEMENT

public:
    using AnswerDocument::AnswerDocument;
};

} // namespace mivel
