#include "languageconfig.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "languagedefinition.h"
#include "languagelist.h"

LanguageConfig &LanguageConfig::instance()
{
    static LanguageConfig config;
    return config;
}

LanguageConfig::~LanguageConfig()
{
    qDeleteAll(definitions);
}

LanguageDefinition *LanguageConfig::definitionFor(const LanguageList &languages, const QString &suffix,
                                                  const QString &name)
{
    const QString n = name.isEmpty() ? languages.nameForSuffix(suffix) : name;
    if (n.isEmpty())
        return nullptr;
    const QString path = languages.pathFor(n);
    const QFileInfo file(path);
    if (!file.exists())
        return nullptr;

    const int index = paths.indexOf(path);
    if (index >= 0) {
        LanguageDefinition *cached = definitions.at(index);
        if (cached->lastModified >= file.lastModified())
            return cached;
        paths.removeAt(index);
        definitions.removeAt(index);
        delete cached;
    }
    load(path);
    return definitions.last();
}

bool LanguageConfig::load(const QString &path)
{
    auto *definition = new LanguageDefinition;
    definition->lastModified = QFileInfo(path).lastModified();

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QTextStream stream(&file);
        definition->parse(stream.readAll());
        file.close();
    }
    paths.append(path);
    definitions.append(definition);
    return true;
}
