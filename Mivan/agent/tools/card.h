#pragma once

// The result card a tool shows in the chat turn through ToolContext::show; the conversation
// defines it (all its kinds) in agent/chat/card.h.

#include "agent/chat/card.h"
