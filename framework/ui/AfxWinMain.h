#pragma once
// The program's start: sets up the windowing system, runs the application object's
// InitInstance and then its message loop.

class CWinApp;

int AfxWinMain(CWinApp& app, int argc, char** argv);
