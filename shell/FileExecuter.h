// The one process-wide opener of the files that logbook items name (pictures, videos and sounds): the
// main window's page selection, the logbook tree's commands and the log details page's attachment list
// hand a path to it, and it shows the file with the desktop's program for its kind.
//
// A path comes from the NOTES of a logbook item, and a logbook restored from a backup or received from
// someone else can name any file there; the desktop's opener would run a script or a desktop entry it is
// handed. So only an existing regular file whose extension is one of the media extensions by which the
// data module files items is opened; anything else gets "Could not open file!". Every picture, video or
// sound item the program files has one of those extensions.
//
//   Varvik::SwToolkit::TSingleton<FileExecuter>::instance()->Execute(path);
#pragma once

#include "Common/SDK/DiveComputer/Singleton.h"

#include <QCoreApplication>
#include <QString>

class FileExecuter
{
    Q_DECLARE_TR_FUNCTIONS(FileExecuter)

public:
    // Opens the file shown normally; false (after the message) when it is refused or cannot be opened.
    bool Execute(const QString &path);
    // Whether the path names a file that Execute hands to the desktop.
    static bool IsOpenable(const QString &path);
};
