#include "startupsteps.h"

#include <QApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSettings>

#include <algorithm>
#include <cmath>

#include "settings/configstore.h"

namespace {
const char handOffName[] = "morfindpara.ini";
const char styleSheetName[] = "morify.qss";
const double readableContrast = 4.5;

// Relative luminance of an sRGB colour, 0 for black to 1 for white.
double luminance(const QColor &colour)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
           + 0.0722 * linear(colour.blueF());
}
} // namespace

double StartupSteps::contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor StartupSteps::readableTextColour(const QColor &text, const QColor &base)
{
    if (contrastRatio(text, base) >= readableContrast)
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
    palette.setBrush(QPalette::Disabled, QPalette::Text, QBrush(Qt::darkGreen, Qt::SolidPattern));
    palette.setBrush(QPalette::Disabled, QPalette::ButtonText, QBrush(Qt::darkGreen, Qt::SolidPattern));
    return palette;
}

QString StartupSteps::rewriteStyleSheet(const QByteArray &bytes, const QString &appDir)
{
    const int zero = bytes.indexOf('\0');
    QString text = QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
    text.replace(QLatin1String("url("), QLatin1String("url(") + appDir, Qt::CaseSensitive);
    return text;
}

void StartupSteps::installStyleSheet(const QString &appDir)
{
    QFile file(appDir + styleSheetName);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    qApp->setStyleSheet(rewriteStyleSheet(file.readAll(), appDir));
}

HandOff StartupSteps::readHandOff(const QString &appDir)
{
    QSettings ini(appDir + handOffName, QSettings::IniFormat);
    HandOff h;
    h.pathlist = ini.value("pathlist").toStringList();
    h.mask = ini.value("mask").toString();
    h.findword = ini.value("findword").toString();
    return h;
}

void StartupSteps::writeHandOff(const QString &appDir, const HandOff &handOff)
{
    QSettings ini(appDir + handOffName, QSettings::IniFormat);
    ini.setValue("pathlist", handOff.pathlist);
    ini.setValue("mask", handOff.mask);
    ini.setValue("findword", handOff.findword);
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
