#ifndef TEXTCONTRAST_H
#define TEXTCONTRAST_H

#include <QColor>
#include <QVector>

// Whether a text colour can be read on its background, by the contrast ratio
// of the two colours' relative luminances (1 for equal colours, 21 for black
// on white); 4.5 is the least taken as readable. Pure functions: any thread.
class TextContrast
{
public:
    static constexpr double readable = 4.5;

    static double ratio(const QColor &a, const QColor &b);

    // The colour itself when it can be read on every one of the backgrounds,
    // else the colour lightened (or darkened, whichever the backgrounds allow
    // better) just far enough, so that it keeps its hue: a disabled text
    // stays told apart from an enabled one. When neither white nor black is
    // readable on all of them, the one of the two that reads better.
    static QColor readableShade(const QColor &text, const QVector<QColor> &backgrounds);

private:
    static double leastRatio(const QColor &text, const QVector<QColor> &backgrounds);
};

#endif
