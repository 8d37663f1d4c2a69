#ifndef CASECLASSES_H
#define CASECLASSES_H

#include <QtGlobal>

// How a keyword character can be matched when letter case is ignored, judged
// against every code point: two characters are taken as possible matches when
// any of their case foldings, lower or upper cases agree. That covers both
// QString's comparison (case folding: "k" also matches U+212A KELVIN SIGN,
// "s" matches U+017F) and QRegExp's. Safe on any thread.
class CaseClasses
{
public:
    enum Class {
        Exact,     // only the character itself matches
        AsciiPair, // only its ASCII lower and upper case forms match
        Other      // something outside ASCII may match too
    };

    static Class classify(uint codePoint);
};

#endif
