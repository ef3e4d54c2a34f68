// lupdate reads every marked text of both programs without a warning: a text it cannot take (tr() of a
// variable, a class without its own translation context) would stay English in every language.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace
{

// Whether a file marks texts: only there does a class that lupdate cannot place put texts in a wrong context.
bool MarksTexts(const QString &fileName)
{
    // The word boundary keeps a call such as str( from counting as tr(, while spaces before the
    // parenthesis are allowed.
    static const QRegularExpression marking(
        QStringLiteral("\\b(tr|translate|QT_TR_NOOP|QT_TRANSLATE_NOOP|Q_DECLARE_TR_FUNCTIONS)\\s*\\("));
    QFile file(fileName);
    // A file that cannot be opened counts as one that marks texts, so a warning about it is kept
    // rather than dropped.
    return !file.open(QIODevice::ReadOnly) || marking.match(QString::fromUtf8(file.readAll())).hasMatch();
}

// lupdate's warnings over the sources: every line of its output that is not its progress report. That a
// nested class is defined outside the class lupdate knows matters only in a file that marks texts.
QStringList LupdateWarnings(const QStringList &sources, const QString &tsFile)
{
    // lupdate merges into a ts file that already exists, so each run starts without one.
    QFile::remove(tsFile);
    QProcess lupdate;
    // Warnings and progress may arrive on different channels; merged, one readAll() gets both.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(QZ_LUPDATE),
                  QStringList{QStringLiteral("-no-obsolete"), QStringLiteral("-I"), QStringLiteral(QZ_SOURCE_DIR)} +
                      sources + QStringList{QStringLiteral("-ts"), tsFile});
    // The wait is at most two minutes and also fails when the program could not be started. The
    // error goes back as a warning line, so the caller's test fails instead of passing on empty
    // output.
    if (!lupdate.waitForFinished(120000))
        return {QStringLiteral("lupdate did not finish: %1").arg(lupdate.errorString())};
    // Each pattern is tied to the start of the line, so a warning that merely mentions one of
    // these phrases further on is still kept. The last alternative drops blank lines.
    static const QRegularExpression progress(
        QStringLiteral("^(Scanning directory|Updating '|\\s*Found \\d+ source text|\\s*$)"));
    QStringList warnings;
    for (const QString &line : QString::fromLocal8Bit(lupdate.readAll()).split(QLatin1Char('\n')))
    {
        // The first group is greedy and ends at the last colon before the line number, so a path
        // with a drive letter and its colon is captured whole.
        static const QRegularExpression undeclared(
            QStringLiteral("^(.*):\\d+: Ignoring definition of undeclared qualified class$"));
        const QRegularExpressionMatch nested = undeclared.match(line);
        // A line is dropped if it is progress, or if it is the nested-class message about a file
        // without marked texts. For "/src/A.cpp:5: Ignoring definition of undeclared qualified
        // class" the group gives "/src/A.cpp", and the content of that file decides.
        if (!progress.match(line).hasMatch() && !(nested.hasMatch() && !MarksTexts(nested.captured(1))))
            warnings << line;
    }
    // A failing run that prints nothing unusual still yields one line, so an empty list also means
    // exit code 0.
    if (lupdate.exitCode() != 0)
        warnings << QStringLiteral("lupdate exited with %1").arg(lupdate.exitCode());
    return warnings;
}

// One small source text and the warning it must draw. The line counts from 1 within the source and
// is not read when no warning is expected.
struct SourceCase {
    const char *label;
    const char *source;
    const char *warning; // a part of the expected line after "<file>:<line>: ", nullptr for none
    int line;
};

void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.label;
}

class ExtractionWarnings : public testing::TestWithParam<SourceCase>
{
};

TEST_P(ExtractionWarnings, AreReportedWithTheirFileAndLine)
{
    const SourceCase &c = GetParam();
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("Form.cpp"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(c.source);
    // Closing flushes the buffer; lupdate is another process and would otherwise find an
    // incomplete file.
    out.close();
    const QStringList warnings = LupdateWarnings({file}, QDir(folder.path()).filePath(QStringLiteral("out.ts")));
    // A clean source must give no line at all, while the check further down accepts other warnings
    // beside the expected one.
    if (c.warning == nullptr) {
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        return;
    }
    // For the first case this gives "<folder>/Form.cpp:3: ", because the tr() call stands on the
    // third line of its source.
    const QString expected = QStringLiteral("%1:%2: ").arg(file).arg(c.line);
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const QString &line) {
        return line.startsWith(expected) && line.contains(QLatin1String(c.warning));
    })) << warnings.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    HandMadeSources, ExtractionWarnings,
    testing::Values(
        SourceCase{"a class without its own context", "#include <QObject>\n"
                                                       "class A : public QObject { public: void f(); };\n"
                                                       "void A::f() { tr(\"Hello\"); }\n",
                   "lacks Q_OBJECT macro", 3},
        SourceCase{"a context given by Q_DECLARE_TR_FUNCTIONS and a literal context",
                   "#include <QCoreApplication>\n"
                   "class B { Q_DECLARE_TR_FUNCTIONS(B) public: void g() { tr(\"Good\"); } };\n"
                   "void h() { QCoreApplication::translate(\"B\", \"Free\"); }\n",
                   nullptr, 0},
        SourceCase{"a comment for translators that no text takes",
                   "#include <QCoreApplication>\n"
                   "class C { Q_DECLARE_TR_FUNCTIONS(C) public: void g() {\n"
                   "    //: a note without its text\n"
                   "} };\n",
                   "Discarding unconsumed meta data", 4},
        SourceCase{"a nested class lupdate cannot place, in a file that marks no text",
                   "struct Outer::Inner { int x; };\n", nullptr, 0},
        SourceCase{"a nested class lupdate cannot place, in a file that marks texts",
                   "#include <QCoreApplication>\n"
                   "struct Outer::Inner { Q_DECLARE_TR_FUNCTIONS(Inner) void f() { tr(\"Hi\"); } };\n",
                   "Ignoring definition of undeclared qualified class", 2}));

TEST(Extraction, BothProgramsTextsAreReadWithoutAWarning)
{
    QTemporaryDir folder;
    for (const char *program : {"QZ", "Sondrel"}) {
        const QString list = QDir(QStringLiteral(QZ_TRANSLATION_LISTS)).filePath(QLatin1String(program) + ".sources");
        ASSERT_TRUE(QFile::exists(list)) << list.toStdString();
        // The leading @ makes lupdate take the file names from the list. Each program gets its own
        // ts file, so their texts do not mix.
        const QStringList warnings = LupdateWarnings(
            {QLatin1Char('@') + list}, QDir(folder.path()).filePath(QLatin1String(program) + ".ts"));
        EXPECT_TRUE(warnings.isEmpty()) << program << ":\n" << warnings.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
