#ifndef APPFOLDER_H
#define APPFOLDER_H

#include <QString>
#include <QStringList>

#include "platform/appdirs.h"

// The folder of the user's settings and histories, with a trailing "/"
// (AppDirs::configFolder()): the executable's folder in a portable copy.
// Tests point every folder of the program at one temporary folder with
// setAppFolder(), so they never write beside the build tree's binaries nor
// into the user's folders. Main thread only.
QString appFolder();
void setAppFolder(const QString &folder);

// The start-up step of an installed copy, before any settings are read:
// creates the user's folders, copies the installed defaults there on the
// first start and, after an upgrade, adds the keys (and [langlist] entries)
// of the installed morfind.ini that the user's lacks. Returns the lines to
// show on stderr for what could not be done.
QStringList prepareAppFolders(const AppDirs::Folders &folders = AppDirs::current());

// Adds to userIni every key of defaultIni it lacks, never changing a value
// the user's file holds; its other bytes survive (IniBytes). A file that
// cannot be read is left as it is. Returns the number of keys added.
int mergeDefaultSettings(const QString &userIni, const QString &defaultIni);

#endif
