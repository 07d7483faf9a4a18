#pragma once

#include <QString>

// Registers this running copy of the program in a folder shared by every copy using
// the same data directory: each copy holds a lock on a file of its own there.

// The folder of the registrations of a data directory: its ".users" folder.
QString sessionFolder(const QString& dataDirectory);

// Registers this process in the folder. The folder is made when it is missing, but only
// inside an existing directory: starting never makes a data directory, so a mistyped one
// is not brought into being. Returns false when the folder cannot be made or written; the
// program then runs unregistered.
bool registerSession(const QString& folder);

// Ends this process's registration, if any.
void unregisterSession();

// The number of copies registered in the folder, this one included; 0 when there is no
// such folder. Files whose lock is no longer held (a copy that crashed) are removed.
int countSessions(const QString& folder);
