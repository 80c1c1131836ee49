/*
 * Answers a session's rights from its start-up user level through UserLevel.
 */
#include "shell/Session.h"

#include "shell/UserLevel.h"

bool Session::may(const QString &name) const { return UserLevel::may(values.level, name); }
