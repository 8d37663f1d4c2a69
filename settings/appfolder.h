#ifndef APPFOLDER_H
#define APPFOLDER_H

#include <QString>

// The application folder, with a trailing "/": the executable's folder, where
// every state file of the program lives. Tests point it at a temporary folder
// so they never write beside the build tree's binaries. Main thread only.
QString appFolder();
void setAppFolder(const QString &folder);

#endif
