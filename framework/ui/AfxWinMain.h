#pragma once
// The program's start: sets up the windowing system, runs the application object's
// InitInstance and then its message loop.

int AfxWinMain(int argc, char** argv);
