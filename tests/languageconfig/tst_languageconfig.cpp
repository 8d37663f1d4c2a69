#include <QtTest>

#include <QDir>
#include <QFile>
#include <QRegExp>
#include <QTemporaryDir>

#include "settings/configstore.h"
#include "views/languageconfig.h"
#include "views/languagedefinition.h"
#include "views/languagelist.h"

namespace {

// Every field that is set, one per line, values quoted and CR shown as \r,
// so a failed comparison reads like a diff of the file's meaning.
QString describe(const LanguageDefinition &d)
{
    // Takes its argument by value because replace() changes the string in place; the definition
    // itself must stay untouched.
    auto quoted = [](QString v) { return '"' + v.replace('\r', QLatin1String("\\r")) + '"'; };
    QString out;
    // An empty value prints nothing, so expected texts name only the fields that a file set.
    auto field = [&](const char *name, const QString &value) {
        if (!value.isEmpty())
            out += QLatin1String(name) + ' ' + quoted(value) + '\n';
    };
    // Unlike field(), this prints empty entries too: a blank line wrongly taken into a list would
    // show as an entry with empty quotes.
    auto list = [&](const char *name, const QStringList &values) {
        for (const QString &v : values)
            out += QLatin1String(name) + ' ' + quoted(v) + '\n';
    };
    // This order, not the order in the file, is the order expected texts must follow. A suffix set
    // after regexp5 is still printed first.
    field("suffix", d.suffix);
    // The array counts from 0 and the keys from 1, so regexp[0] prints as regexp1. The temporary
    // byte array lives until the call ends, which keeps the name pointer valid.
    for (int i = 0; i < 5; ++i)
        field(QStringLiteral("regexp%1").arg(i + 1).toLatin1().constData(), d.regexp[i]);
    field("splitext", d.splitext);
    field("singleLine", d.singleLine);
    field("multiLineStart", d.multiLineStart);
    field("multiLineEnd", d.multiLineEnd);
    list("reserve", d.reserve);
    list("WordReserve", d.wordReserve);
    list("keywords", d.keywords);
    list("WordKeywords", d.wordKeywords);
    return out;
}

// Replaces whatever the file held. The file is closed when f goes out of scope, so the bytes are
// on disk before the caller asks for a definition. A failed check returns from this helper only.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

// Opens for reading and writing without Truncate, so the contents survive. Call it after
// writeFile(), because writing sets a new modification time.
void setFileTime(const QString &path, const QDateTime &time)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestLanguageConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileFormat_data();
    void fileFormat();
    void byteOrderMarkSelectsUnicode();

    void nameForSuffix_data();
    void nameForSuffix();

    void definitionForFindsFileByNameOrSuffix();
    void cacheReloadsOnlyAChangedFile();
    void unreadableFileGivesEmptyDefinition();

    void shippedDefinitionsAreWellFormed();
    void shippedLanguageListMapsSuffixes_data();
    void shippedLanguageListMapsSuffixes();

private:
    // Stays within the temporary folder even while a test has pointed the application folder
    // elsewhere.
    QString listPath(const QString &name) const { return dir.path() + "/list/" + name + ".lst"; }

    QTemporaryDir dir;
    LanguageList languages;
};

void TestLanguageConfig::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("list"));
}

void TestLanguageConfig::init()
{
    languages = LanguageList();
    languages.folder = dir.path() + "/list/";
}

void TestLanguageConfig::fileFormat_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    QTest::newRow("option keys; splitext closes the option section")
        << QByteArray("[langoption]\nsuffix=c\nregexp1=a*b\nsplitext=h\nsuffix=x\n")
        << "suffix \"c\"\nregexp1 \"a\\*b\"\nsplitext \"h\"\n";
    QTest::newRow("every star of regexp1 to regexp5 is escaped, values kept untrimmed")
        << QByteArray("[langoption]\nregexp2=**\nregexp5= *.x \nsuffix= c \n")
        << "suffix \" c \"\nregexp2 \"\\*\\*\"\nregexp5 \" \\*.x \"\n";
    QTest::newRow("[langoption] anywhere in the line opens the section")
        << QByteArray("--[langoption]--\nsuffix=a\nsuffix=b\n\n") << "suffix \"b\"\n";
    QTest::newRow("option keys outside the open section are only list entries")
        << QByteArray("[reserve]\nsuffix=c\nsingleLine=x\nsplitext=h\n")
        << "reserve \"suffix=c\"\nreserve \"singleLine=x\"\nreserve \"splitext=h\"\n";
    QTest::newRow("comment section without multiLineEnd stays open")
        << QByteArray("[comment]\nsingleLine=//\nmultiLineStart=/\\*\n\nsingleLine=#\n")
        << "singleLine \"#\"\nmultiLineStart \"/\\*\"\n";
    QTest::newRow("multiLineEnd closes the comment section")
        << QByteArray("[comment]\nsingleLine=a\nmultiLineStart=b\nmultiLineEnd=c\nsingleLine=d\n")
        << "singleLine \"a\"\nmultiLineStart \"b\"\nmultiLineEnd \"c\"\n";
    QTest::newRow("a key line in an open section also becomes a list entry")
        << QByteArray("[keywords]\n[comment]\nsingleLine=//\nfoo\n\n")
        << "singleLine \"//\"\nkeywords \"singleLine=//\"\nkeywords \"foo\"\n";
    QTest::newRow("sections stay open across list headers")
        << QByteArray("[langoption]\n[comment]\n[WordReserve]\nsuffix=c\nsingleLine=;\n")
        << "suffix \"c\"\nsingleLine \";\"\nWordReserve \"suffix=c\"\nWordReserve "
           "\"singleLine=;\"\n";
    QTest::newRow("\"//\" comments only at the first character")
        << QByteArray("[keywords]\n//gone\n  //kept\n/x\n\n") << "keywords \"  //kept\"\nkeywords \"/x\"\n";
    QTest::newRow("whole-word entries keep their trailing space")
        << QByteArray("[WordKeywords]\nif\nif \n\n\n") << "WordKeywords \"if\"\nWordKeywords \"if \"\n";
    QTest::newRow("blank lines and lines before any list are dropped")
        << QByteArray("before\n[reserve]\n\n  \n\t\nx\n") << "reserve \"x\"\n";
    QTest::newRow("headers are case-sensitive and matched at the line start")
        << QByteArray("[Reserve]\n[keywords] trailing\n[RESERVE]\n x[reserve]\n\n")
        << "keywords \"[RESERVE]\"\nkeywords \" x[reserve]\"\n";
    QTest::newRow("each list header switches the current list")
        << QByteArray("[reserve]\na\n[WordReserve]\nb\n[keywords]\nc\n[WordKeywords]\nd\n[reserve]\ne\n")
        << "reserve \"a\"\nreserve \"e\"\nWordReserve \"b\"\nkeywords \"c\"\nWordKeywords \"d\"\n";
    QTest::newRow("CR LF file with four breaks is split at CR LF")
        << QByteArray("[reserve]\r\nint\r\nchar\r\nlong\r\nshort")
        << "reserve \"int\"\nreserve \"char\"\nreserve \"long\"\nreserve \"short\"\n";
    QTest::newRow("CR LF file with three breaks is split at LF and keeps CR")
        << QByteArray("[reserve]\r\nint\r\nchar\r\nlong")
        << "reserve \"int\\r\"\nreserve \"char\\r\"\nreserve \"long\"\n";
}

void TestLanguageConfig::fileFormat()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);

    const QString name
        = QStringLiteral("format_%1").arg(QTest::currentDataTag()).replace(QRegExp("[^A-Za-z0-9_]"), "_");
    writeFile(listPath(name), file);
    const LanguageDefinition *d = LanguageConfig::instance().definitionFor(languages, QString(), name);
    QVERIFY(d);
    QCOMPARE(describe(*d), expected);
}

void TestLanguageConfig::byteOrderMarkSelectsUnicode()
{
    const QString text = QString::fromUtf8("[WordKeywords]\n関数\nthen\n\n\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    writeFile(listPath("bom16"), bytes);

    const LanguageDefinition *d = LanguageConfig::instance().definitionFor(languages, QString(), "bom16");
    QVERIFY(d);
    QCOMPARE(describe(*d), QString::fromUtf8("WordKeywords \"関数\"\nWordKeywords \"then\"\n"));
}

void TestLanguageConfig::nameForSuffix_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");

    const QStringList names{"c", "cpp", "txt"};
    const QStringList values{"c/h", "cpp/h/hpp", "txt//log"};
    QTest::newRow("single suffix") << names << values << "hpp"
                                   << "cpp";
    QTest::newRow("first entry in list order wins") << names << values << "h"
                                                    << "c";
    QTest::newRow("letter case must match") << names << values << "C"
                                            << "";
    QTest::newRow("whole part only") << names << values << "pp"
                                     << "";
    QTest::newRow("empty part serves files without suffix") << names << values << ""
                                                            << "txt";
    QTest::newRow("unlisted suffix") << names << values << "rs"
                                     << "";
    QTest::newRow("empty language list") << QStringList() << QStringList() << "c"
                                         << "";
}

void TestLanguageConfig::nameForSuffix()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, values);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);

    languages.names = names;
    languages.suffixes = values;
    QCOMPARE(languages.nameForSuffix(suffix), expected);
}

void TestLanguageConfig::definitionForFindsFileByNameOrSuffix()
{
    writeFile(listPath("lookA"), "[reserve]\nalpha\n\n\n\n");
    writeFile(listPath("lookB"), "[reserve]\nbeta\n\n\n\n");
    languages.names = QStringList{"lookA", "lookB", "lookMissing"};
    languages.suffixes = QStringList{"a", "b/x", "m"};

    LanguageConfig &config = LanguageConfig::instance();
    const LanguageDefinition *bySuffix = config.definitionFor(languages, "x", QString());
    QVERIFY(bySuffix);
    QCOMPARE(bySuffix->reserve, QStringList{"beta"});
    // A name wins over the suffix.
    const LanguageDefinition *byName = config.definitionFor(languages, "x", "lookA");
    QVERIFY(byName);
    QCOMPARE(byName->reserve, QStringList{"alpha"});
    // An unchanged file is answered from the cache.
    QCOMPARE(config.definitionFor(languages, "b", QString()), bySuffix);

    QVERIFY(!config.definitionFor(languages, "m", QString()));       // listed, but no file
    QVERIFY(!config.definitionFor(languages, "z", QString()));       // not listed
    QVERIFY(!config.definitionFor(languages, QString(), QString())); // nothing to look for

    // A definition whose file went away is not answered, and comes back
    // with the file.
    QVERIFY(QFile::rename(listPath("lookA"), listPath("lookA.off")));
    QVERIFY(!config.definitionFor(languages, "a", QString()));
    QVERIFY(QFile::rename(listPath("lookA.off"), listPath("lookA")));
    QCOMPARE(config.definitionFor(languages, "a", QString()), byName);
}

void TestLanguageConfig::cacheReloadsOnlyAChangedFile()
{
    const QString path = listPath("cached");
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-3600);
    writeFile(path, "[keywords]\nold\n\n\n\n");
    setFileTime(path, t0);

    LanguageConfig &config = LanguageConfig::instance();
    const LanguageDefinition *first = config.definitionFor(languages, QString(), "cached");
    QVERIFY(first);
    QCOMPARE(first->keywords, QStringList{"old"});
    QCOMPARE(first->lastModified, t0);

    // New text with the same time: the cached definition stands.
    writeFile(path, "[keywords]\nnew\n\n\n\n");
    setFileTime(path, t0);
    QCOMPARE(config.definitionFor(languages, QString(), "cached")->keywords, QStringList{"old"});

    // A later time reads the file again.
    setFileTime(path, t0.addSecs(10));
    const LanguageDefinition *second = config.definitionFor(languages, QString(), "cached");
    QVERIFY(second);
    QCOMPARE(second->keywords, QStringList{"new"});
    QCOMPARE(second->lastModified, t0.addSecs(10));
    QCOMPARE(config.definitionFor(languages, QString(), "cached"), second);
}

void TestLanguageConfig::unreadableFileGivesEmptyDefinition()
{
    // A folder in the file's place exists but does not open as a file.
    QVERIFY(QDir(dir.path()).mkpath("list/folder.lst"));
    const LanguageDefinition *d = LanguageConfig::instance().definitionFor(languages, QString(), "folder");
    QVERIFY(d);
    QCOMPARE(describe(*d), QString());
}

void TestLanguageConfig::shippedDefinitionsAreWellFormed()
{
    const QString source = qEnvironmentVariable("MORFIND_SOURCE_DIR");
    if (source.isEmpty())
        QSKIP("MORFIND_SOURCE_DIR is not set");
    const QString data = source + "/data/";
    languages.folder = data + "list/";

    const QStringList files = QDir(data + "list").entryList(QStringList{"*.lst"}, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 14);
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        const LanguageDefinition *d = LanguageConfig::instance().definitionFor(languages, QString(), name);
        if (!d)
            QFAIL(qPrintable(name + ": no definition"));
        QVERIFY2(!d->wordReserve.isEmpty() || !d->reserve.isEmpty(),
                 qPrintable(name + ": no reserved words"));
        const QStringList patterns = d->reserve + d->wordReserve + d->keywords + d->wordKeywords
                                     + QStringList{d->singleLine, d->multiLineStart, d->multiLineEnd};
        for (const QString &p : patterns) {
            const QString where = name + ": " + p;
            QVERIFY2(!p.contains('\r') && p.trimmed() == p, qPrintable(where));
            QVERIFY2(QRegExp(p).isValid(), qPrintable(where));
        }
        QVERIFY2(d->multiLineStart.isEmpty() == d->multiLineEnd.isEmpty(), qPrintable(name));
    }
}

void TestLanguageConfig::shippedLanguageListMapsSuffixes_data()
{
    QTest::addColumn<QString>("suffix");
    const char *suffixes[] = {"c",  "h",  "cpp", "hpp", "cs",   "java", "js",  "ts", "py",
                              "go", "rs", "sh",  "sql", "html", "xml",  "ini", "vb", "bas"};
    for (const char *s : suffixes)
        QTest::newRow(s) << QString::fromLatin1(s);
}

void TestLanguageConfig::shippedLanguageListMapsSuffixes()
{
    QFETCH(QString, suffix);
    const QString source = qEnvironmentVariable("MORFIND_SOURCE_DIR");
    if (source.isEmpty())
        QSKIP("MORFIND_SOURCE_DIR is not set");

    // Read the shipped file the way the program reads its settings.
    QTemporaryDir app;
    QVERIFY(QFile::copy(source + "/data/morfind.ini", app.path() + "/morfind.ini"));
    ConfigStore &store = ConfigStore::instance();
    store.readSettings(app.path() + "/");
    languages.folder = source + "/data/list/";
    languages.names = store.langNames;
    languages.suffixes = store.langValues;

    const QString name = languages.nameForSuffix(suffix);
    QVERIFY2(!name.isEmpty(), "suffix not in langlist");
    QVERIFY2(QFile::exists(source + "/data/list/" + name + ".lst"), qPrintable(name));
    QVERIFY(LanguageConfig::instance().definitionFor(languages, suffix, QString()));
}

QTEST_MAIN(TestLanguageConfig)
#include "tst_languageconfig.moc"
