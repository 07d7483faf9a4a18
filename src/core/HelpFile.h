#pragma once

#include <QString>

// The folder of help topics used by the help window: "help" beside the program unless
// set otherwise. The data module sets it as the last step of its creation.
QString helpFile();
void setHelpFile(const QString& folder);
QString defaultHelpFile();
