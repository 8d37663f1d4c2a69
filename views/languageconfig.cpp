/*
 * Turns a suffix or language name into a parsed definition, reading the .lst file on first use and
 * reusing the result afterwards. A lookup settles the name, requires the file to exist, then
 * compares modification times to choose between the cached entry and a reload. Two parallel lists
 * form the cache, so entries enter and leave both together.
 */
#include "languageconfig.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "languagedefinition.h"
#include "settings/appfolder.h"
#include "settings/configstore.h"

LanguageConfig &LanguageConfig::instance()
{
    static LanguageConfig config;
    return config;
}

LanguageConfig::~LanguageConfig()
{
    qDeleteAll(definitions);
}

QString LanguageConfig::pathFor(const QString &name)
{
    return appFolder() + QStringLiteral("list/") + name + QStringLiteral(".lst");
}

QString LanguageConfig::nameForSuffix(const QString &suffix) const
{
    const ConfigStore &store = ConfigStore::instance();
    // Names and suffixes pair up by index; stopping at the shorter list keeps at() in range.
    const int count = qMin(store.langNames.size(), store.langValues.size());
    for (int i = 0; i < count; ++i) {
        if (store.langValues.at(i).split(QLatin1Char('/')).contains(suffix))
            return store.langNames.at(i);
    }
    return QString();
}

LanguageDefinition *LanguageConfig::definitionFor(const QString &suffix, const QString &name)
{
    const QString n = name.isEmpty() ? nameForSuffix(suffix) : name;
    if (n.isEmpty())
        return nullptr;
    const QFileInfo file(pathFor(n));
    if (!file.exists())
        return nullptr;

    const int index = names.indexOf(n);
    if (index >= 0) {
        LanguageDefinition *cached = definitions.at(index);
        if (cached->lastModified >= file.lastModified())
            return cached;
        names.removeAt(index);
        definitions.removeAt(index);
        delete cached;
    }
    load(n);
    // load() appends even when the file does not open, so last() is the entry just read.
    return definitions.last();
}

bool LanguageConfig::load(const QString &name)
{
    const QString path = pathFor(name);
    auto *definition = new LanguageDefinition;
    // Stamped before reading, so a file changed in between looks newer at the next lookup and is
    // read again.
    definition->lastModified = QFileInfo(path).lastModified();

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream stream(&file);
        definition->parse(stream.readAll());
        file.close();
    }
    names.append(name);
    definitions.append(definition);
    return true;
}
