#pragma once

#include "core/HelpFile.h"

#include <QString>

class QWidget;

// Help: HTML topics in a folder beside the program, each mapped to a context number by
// the folder's "contexts.txt" ("<number> <file>" per line). Help buttons, the Help menu
// and F1 ask for a topic by number.

// The topic file mapped to a context number; empty when the number is not mapped.
QString helpTopicPath(int context);

// Shows the topic of a context number in the help window.
void ShowHelpContext(int context);

// Gives a control the context number that F1 shows while it (or a child) has focus.
void setHelpContext(QWidget* control, int context);
int helpContextOf(const QWidget* control);

// Makes F1 show the topic of the focused control, anywhere in the application.
void installHelpKey();
