// The immutable value one search is run from, and the copies that keep
// ThreadSanitizer's view of the hand-over to the workers clean.
#include "searchplan.h"

#include <algorithm>

#include "engine/keywordprefilter.h"
#include "engine/romajiexpansion.h"
#include "engine/searchtypes.h"
#include "engine/textfold.h"
#include "platform/wholeword.h"
#include "platform/wordbreak.h"

namespace {

// A copy of list whose node array Qt Core itself writes. The lists reach the
// workers from other threads through Qt's event queue, whose locking
// ThreadSanitizer cannot see; a copy made inside the uninstrumented library
// leaves no write by those threads for the workers' reads to race with.
QStringList copiedInQt(const QStringList &list)
{
    return list.filter(QString());
}

} // namespace

SearchPlan::SearchPlan(const QStringList &paths, const QString &mask, const QString &keyword1,
                       const QString &keyword2, const QString &keyword3, int plusline, int flg, bool fnameflg,
                       bool subdir, bool linecount, const ScanSettings &settings)
    : paths(copiedInQt(paths))
    , mask(mask)
    , keyword2(keyword2)
    , keyword3(keyword3)
    , plusline(plusline)
    , ignoreCase(flg & SearchFlag::IgnoreCase)
    , wholeWord(flg & SearchFlag::WholeWord)
    , useRegexp(flg & SearchFlag::Regexp)
    , cs(ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive)
    , fnameflg(fnameflg)
    , subdir(subdir)
    , linecount(linecount)
    , settings(settings)
{
    this->settings.excusiondir = copiedInQt(settings.excusiondir);
    this->settings.excusionfile = copiedInQt(settings.excusionfile);
    this->keyword1 = keyword1;
    if (flg & SearchFlag::Romaji)
        applyRomaji();
    this->keyword1 = (wholeWord && useRegexp) ? WholeWord::wrap(this->keyword1) : this->keyword1;
    // The loaders' word breakers share what ICU loads at the first one.
    if (wholeWord)
        WordBreak::prepare();
    if (linecount)
        return;
    // Lines are matched one by one, so a line without the text that every
    // match contains cannot hold one.
    QString literal = KeywordPrefilter::requiredLiteral(this->keyword1, useRegexp);
    if (literal.isEmpty() && useRegexp)
        literal = KeywordPrefilter::regexpLiteral(this->keyword1);
    QStringList alternatives = literal.isEmpty() && useRegexp
                                   ? KeywordPrefilter::alternativeLiterals(this->keyword1)
                                   : QStringList();
    auto *filter = new KeywordPrefilter(foldKeywords(literal, flg), cs);
    for (QString &alternative : alternatives)
        alternative = TextFold::longestUntouchedRun(alternative, folds);
    filter->setAlternatives(alternatives);
    prefilter.reset(filter);
}

SearchPlan::~SearchPlan() = default;

void SearchPlan::applyRomaji()
{
    romajiExpression = RomajiExpansion(keyword1).expression();
    if (romajiExpression.isEmpty())
        return;
    keyword1 = romajiExpression;
    // Keywords 2 and 3 keep the regexp toggle's meaning: plain text is
    // matched as itself.
    if (!useRegexp) {
        keyword2 = QRegularExpression::escape(keyword2);
        keyword3 = QRegularExpression::escape(keyword3);
        useRegexp = true;
    }
}

QString SearchPlan::foldKeywords(const QString &literal, int flg)
{
    const bool variants = settings.foldvariants
                          && (TextFold::holdsVariant(keyword1) || TextFold::holdsVariant(keyword2)
                              || TextFold::holdsVariant(keyword3));
    folds = (variants ? TextFold::Variants : 0) | (flg & SearchFlag::FoldKana ? TextFold::Kana : 0)
            | (flg & SearchFlag::FoldWidth ? TextFold::Width : 0)
            // The dictionary has no half-width forms: romaji finds ﾆﾎﾝ
            // through the width fold.
            | (romajiExpression.isEmpty() ? 0 : TextFold::Width);
    if (!folds)
        return literal;
    for (QString *keyword : {&keyword1, &keyword2, &keyword3})
        *keyword = useRegexp ? TextFold::foldPattern(*keyword, folds) : TextFold::fold(*keyword, folds);
    return TextFold::longestUntouchedRun(literal, folds);
}

LineMatcher::Config SearchPlan::matcherConfig() const
{
    LineMatcher::Config config;
    config.keyword1 = keyword1;
    config.keyword2 = keyword2;
    config.keyword3 = keyword3;
    config.hasKeyword2 = !keyword2.isEmpty();
    config.hasKeyword3 = !keyword3.isEmpty();
    config.useRegexp = useRegexp;
    config.folds = folds;
    config.wholeWord = wholeWord;
    config.cs = cs;
    config.plusline = plusline;
    config.tabcolm = settings.tabcolm;
    return config;
}

bool SearchPlan::keywordOutsideAscii() const
{
    return std::any_of(keyword1.cbegin(), keyword1.cend(), [](QChar c) { return c.unicode() >= 0x80; });
}
