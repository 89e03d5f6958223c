#pragma once

// The requests the work page hands to the assistant in a fresh chat, in the user's voice: plan the
// rest of the day, write the weekly status update, find what is blocking, prepare a meeting, ask
// about one project. Each is built from the page's current data; titles, subjects, names, folders
// and commit lines come from outside, so each is put on one line (line breaks and control
// characters out) and the chat's own confirmations stand before anything is changed. Pure; any
// thread.

#include "brief/briefevent.h"
#include "promises/briefpromise.h"
#include "work/workcommand.h"
#include "work/worklimits.h"
#include "work/workplan.h"

#include <QList>
#include <QString>

namespace mivel::work {

// "- Atlas: 3 h 20 of my time, agents used 1.2M tokens, last commit: "Fix the build"".
[[nodiscard]] QString projectLine(const Project &project);
[[nodiscard]] QString planPrompt(const QList<Item> &queue, const QList<Slot> &planned, const TimeText &time);
[[nodiscard]] QString statusPrompt(const QList<Project> &projects, const QList<brief::Promise> &promises, const QList<Item> &queue);
[[nodiscard]] QString blockingPrompt(const QList<Item> &queue, const QList<Project> &projects);
[[nodiscard]] QString preparePrompt(const brief::Event &event, const TimeText &time);
// The question about one project of the projects card: where it stands, from the user's mail,
// notes and memory (and its folder, when it has one).
[[nodiscard]] QString projectPrompt(const Project &project);

} // namespace mivel::work
