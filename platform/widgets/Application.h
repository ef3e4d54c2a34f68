// What the class library's application object kept for the whole program: its title (the main window's
// caption and the caption of boxes without one) and the name of its help file. Set by the start-up code;
// read and written on the main thread only.
#pragma once

#include <QString>

struct TApplicationInfo {
    QString Title;
    QString HelpFile;
};

extern TApplicationInfo Application;
