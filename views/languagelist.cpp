#include "languagelist.h"

QString LanguageList::nameForSuffix(const QString &suffix) const
{
    const int count = qMin(names.size(), suffixes.size());
    for (int i = 0; i < count; ++i) {
        if (suffixes.at(i).split(QLatin1Char('/')).contains(suffix))
            return names.at(i);
    }
    return QString();
}

QString LanguageList::pathFor(const QString &name) const
{
    return folder + name + QStringLiteral(".lst");
}
