#ifndef VIEWSETTINGS_H
#define VIEWSETTINGS_H

#include <QChar>
#include <QColor>
#include <QFont>
#include <QString>

#include "views/languagelist.h"

// Everything a text view and its highlighter show and start, as one value.
// The window fills it from its settings and hands it to each view it
// builds; the views never read the settings themselves.
struct ViewSettings
{
    // The preview starts in textFont, the result view in resultFont; the
    // marks are measured with the font a view starts in (or zooms to).
    QFont textFont;
    QFont resultFont;
    int tabColumns = 4; // tab stops, tab mark advance, display columns

    // Marks over tabs, full-width spaces and line ends (with the end-of-text
    // mark), and the rule under the cursor's line.
    bool showTabs = false;
    bool showFullWidthSpaces = false;
    bool showLineEnds = false;
    bool showCursorRule = false;
    QChar tabMark;
    QChar fullWidthSpaceMark;
    QChar lineEndMark;
    QChar endOfTextMark;
    QColor markColour;
    QColor cursorRuleColour;

    // Syntax colours, each on the background colour.
    QColor background;
    QColor comment;
    QColor literal;
    QColor keyword;
    QColor reserved;
    QColor value;
    QColor fileName;
    QColor find1;
    QColor find2;
    LanguageList languages;

    // The external editor and its parameter template ("%f", "%l", "%b",
    // "%c"); the application folder with its trailing "/", where the sibling
    // editor and this program's own executable lie.
    QString editor;
    QString editorParameters;
    QString appDir;
};

#endif
