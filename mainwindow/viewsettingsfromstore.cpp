#include "viewsettingsfromstore.h"

#include "settings/configstore.h"

ViewSettings viewSettingsFromStore(const ConfigStore &store, const QString &appDir)
{
    ViewSettings v;
    v.textFont = store.textFont;
    v.resultFont = store.resultFont;
    v.tabColumns = store.tabcolm;

    v.showTabs = store.tab;
    v.showFullWidthSpaces = store.zenspc;
    v.showLineEnds = store.cr;
    v.showCursorRule = store.cursorback;
    v.tabMark = store.tabMark;
    v.fullWidthSpaceMark = store.zenspcMark;
    v.lineEndMark = store.crMark;
    v.endOfTextMark = store.eofMark;
    v.markColour = store.ctrlcolor;
    v.cursorRuleColour = store.cursorcolor;

    v.background = store.backcolor;
    v.comment = store.commentcolor;
    v.literal = store.reteralcolor;
    v.keyword = store.keywordcolor;
    v.reserved = store.reservecolor;
    v.value = store.valuecolor;
    v.fileName = store.fnamecolor;
    v.find1 = store.findcolor1;
    v.find2 = store.findcolor2;
    v.languages.folder = appDir + QStringLiteral("list/");
    v.languages.names = store.langNames;
    v.languages.suffixes = store.langValues;

    v.editor = store.editor;
    v.editorParameters = store.editor_para;
    v.appDir = appDir;
    return v;
}
