#include "startupsteps.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QSettings>

#include "platform/inicopy.h"
#include "platform/ownfileread.h"
#include "settings/configstore.h"
#include "views/textcontrast.h"

namespace {
const char handOffName[] = "morfindpara.ini";
const char styleSheetName[] = "morify.qss";
} // namespace

double StartupSteps::contrastRatio(const QColor &a, const QColor &b)
{
    return TextContrast::ratio(a, b);
}

QColor StartupSteps::readableTextColour(const QColor &text, const QColor &base)
{
    if (contrastRatio(text, base) >= TextContrast::readable)
        return text;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(black, base) >= contrastRatio(white, base) ? black : white;
}

QPalette StartupSteps::buildPalette(const ConfigStore &store)
{
    const struct
    {
        QPalette::ColorRole role;
        QColor colour;
    } roles[] = {
        {QPalette::Window, store.paletteWindow},
        {QPalette::WindowText, store.paletteWindowText},
        {QPalette::Base, store.paletteBase},
        {QPalette::AlternateBase, store.paletteAlternateBase},
        {QPalette::ToolTipBase, store.paletteToolTipBase},
        {QPalette::ToolTipText, readableTextColour(store.paletteToolTipText, store.paletteToolTipBase)},
        {QPalette::Text, store.paletteText},
        {QPalette::Button, store.paletteButton},
        {QPalette::ButtonText, store.paletteButtonText},
        {QPalette::BrightText, store.paletteBrightText},
        {QPalette::Link, store.paletteLink},
        {QPalette::Highlight, store.paletteHighlight},
        {QPalette::HighlightedText, store.paletteHighlightedText},
    };
    QPalette palette;
    for (const auto &r : roles)
        palette.setBrush(QPalette::All, r.role, QBrush(r.colour, Qt::SolidPattern));
    // Disabled text is green, in a shade that can be read where it is drawn.
    const QColor disabled = TextContrast::readableShade(
        Qt::darkGreen, {store.paletteBase, store.paletteWindow, store.paletteButton});
    palette.setBrush(QPalette::Disabled, QPalette::Text, QBrush(disabled, Qt::SolidPattern));
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, QBrush(disabled, Qt::SolidPattern));
    return palette;
}

QString StartupSteps::rewriteStyleSheet(const QByteArray &bytes, const QString &appDir)
{
    // indexOf gives -1 when there is no zero byte, and the whole array is then used.
    const int zero = bytes.indexOf('\0');
    QString text = QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
    // With appDir "/opt/app/", "url(a.png)" becomes "url(/opt/app/a.png)", so the sheet's paths
    // must be relative to that folder.
    text.replace(QLatin1String("url("), QLatin1String("url(") + appDir, Qt::CaseSensitive);
    return text;
}

void StartupSteps::installStyleSheet(const QString &appDir)
{
    QByteArray bytes;
    if (OwnFileRead::readAll(appDir + styleSheetName, &bytes) != OwnFileRead::Read)
        return;
    qApp->setStyleSheet(rewriteStyleSheet(bytes, appDir));
}

HandOff StartupSteps::readHandOff(const QString &appDir)
{
    const IniCopy copy(appDir + handOffName);
    QSettings ini(copy.path(), QSettings::IniFormat);
    HandOff h;
    h.pathlist = ini.value("pathlist").toStringList();
    h.mask = ini.value("mask").toString();
    h.findword = ini.value("findword").toString();
    return h;
}

void StartupSteps::writeHandOff(const QString &appDir, const HandOff &handOff)
{
    IniCopy copy(appDir + handOffName);
    {
        QSettings ini(copy.path(), QSettings::IniFormat);
        ini.setValue("pathlist", handOff.pathlist);
        ini.setValue("mask", handOff.mask);
        ini.setValue("findword", handOff.findword);
    }
    copy.commit();
}

StartInputs StartupSteps::startInputs(const HandOff &handOff, const QStringList &arguments, bool regexp)
{
    StartInputs start;
    start.handOff = handOff;
    const QString path = arguments.value(0);
    const QString keyword = arguments.value(1);
    if (!path.isEmpty())
        start.handOff.pathlist = QStringList{path};
    if (!keyword.isEmpty()) {
        start.handOff.findword = regexp ? keyword : unescapeRegExp(keyword);
        start.searchAtOnce = true;
    }
    // A first start given a path has no mask yet: every file, without the
    // question "*.*" asks.
    if (start.handOff.mask.isEmpty() && !start.handOff.pathlist.isEmpty())
        start.handOff.mask = QStringLiteral("*");
    return start;
}

QString StartupSteps::unescapeRegExp(const QString &pattern)
{
    static const QString specials = QStringLiteral("()[]{}^.$*+?|");
    QString text;
    text.reserve(pattern.size());
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('\\') && i + 1 < pattern.size()
            && specials.contains(pattern.at(i + 1)))
            ++i;
        text += pattern.at(i);
    }
    return text;
}

void StartupSteps::applyLoggingRule()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.network.ssl.w arning=false"));
}

QString StartupSteps::unquoteStartKeyword(const QString &keyword)
{
    // Only the first character decides: "\"a\" b" becomes "a b", while "a \"b\"" stays as it is.
    if (keyword.isEmpty() || keyword.at(0) != QLatin1Char('"'))
        return keyword;
    QString k = keyword;
    k.remove(QLatin1Char('"'));
    return k;
}

QByteArray StartupSteps::unicodeMapValue(const QByteArray &current)
{
    if (current.isEmpty())
        return "cp932";
    // An existing value is kept and extended, so "x" becomes "x,cp932"; one that already contains
    // "cp932" is returned unchanged.
    if (!current.contains("cp932"))
        return current + ",cp932";
    return current;
}

void StartupSteps::applyUnicodeMap()
{
    const QByteArray current = qgetenv("UNICODEMAP_JP");
    const QByteArray wanted = unicodeMapValue(current);
    if (wanted != current)
        qputenv("UNICODEMAP_JP", wanted);
}
