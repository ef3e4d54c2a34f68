// The entry point of the logbook program QZ. It reads no command-line argument: the application object
// is created and the program runs on it.
#include "QZProgram.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return RunQZProgram();
}
