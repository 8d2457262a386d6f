// The program's entry: registers the resources, then the framework runs the application object.
#include "app/CMainApp.h"
#include "res/RegisterResources.h"

#include "framework/ui/AfxWinMain.h"

int main(int argc, char** argv)
{
    RegisterResources();
    return AfxWinMain(theApp, argc, argv);
}
