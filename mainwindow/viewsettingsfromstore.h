#ifndef VIEWSETTINGSFROMSTORE_H
#define VIEWSETTINGSFROMSTORE_H

#include <QString>

#include "views/viewsettings.h"

class ConfigStore;

// The values the text views show and start, taken from the settings as they
// stand: fonts, tab width, marks, colours, the language list of appDir's
// "list" folder, the editor command and appDir itself (with its trailing
// "/"). Main thread only, like the store.
ViewSettings viewSettingsFromStore(const ConfigStore &store, const QString &appDir);

#endif
