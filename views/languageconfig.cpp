#include "languageconfig.h"

#include <QFileInfo>
#include <QTextStream>

#include "languagedefinition.h"
#include "languagelist.h"
#include "platform/ownfileread.h"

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

    // Read as the program's own files are (OwnFileRead): a fifo or device
    // in the file's place gives an empty definition and a message.
    QByteArray bytes;
    if (OwnFileRead::readAll(path, &bytes) == OwnFileRead::Read) {
        QTextStream stream(bytes);
        definition->parse(stream.readAll());
    }
    paths.append(path);
    definitions.append(definition);
    return true;
}
