#pragma once

// Runs the program: start-up in its order (settings, registration, splash, data module,
// main window), the message loop until the main window closes, then the end.
int runQuarrinVozi(int argc, char* argv[]);
