#pragma once

#include <QString>

// Registers this running copy of the program in a folder shared by every copy using
// the same data directory: each copy holds a lock on a file of its own there.

// Registers this process in the folder (created if needed). Returns false when the folder
// cannot be written; the program then runs unregistered.
bool registerSession(const QString& folder);

// Ends this process's registration, if any.
void unregisterSession();

// The number of copies registered in the folder, this one included. Files whose lock is
// no longer held (a copy that crashed) are removed.
int countSessions(const QString& folder);
