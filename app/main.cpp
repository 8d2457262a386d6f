// The program's entry: the framework runs the one application object.
#include "framework/ui/AfxWinMain.h"

int main(int argc, char** argv)
{
    return AfxWinMain(argc, argv);
}
