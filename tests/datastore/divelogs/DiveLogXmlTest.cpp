// The XML dive-log message on its own: what is written, what is read back, the defaults of a message that
// leaves elements out, and the refusal of files that are no message.
#include "../DatastoreTestSupport.h"
#include "DiveLogFixture.h"

#include "datastore/DiveLogXml.h"
#include "datastore/MQZDataConverter.h"
#include "datastore/TNembo9Data.h"
#include "datastore/helpers/ZyloMath.h"
#include "platform/ClassLibraryErrors.h"

#include <QDir>
#include <QFile>

namespace
{

// Wraps the body as it stands, markup included, so a test can pass elements, references or raw
// bytes. The declaration makes the parser read those bytes as ISO-8859-15.
QByteArray Message(const char *msgBody)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><VARVIK><HEADER/><MSG>") + msgBody +
           "</MSG></VARVIK>";
}

// The text in UTF-16 with its byte-order mark.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    // The mark is FE FF for big-endian and FF FE for little-endian text.
    QByteArray bytes(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    // A QChar is one UTF-16 unit, so a character beyond U+FFFF passes through as its two
    // surrogates: U+1F420 is written as D83D and DC20.
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Fails the running test when the bytes do not parse, but returns an empty message so that the
// caller can go on. The fatal ASSERT macros cannot be used in a function that returns a value.
DiveLogXml::Message MustParse(const QByteArray &bytes)
{
    QString error;
    std::optional<DiveLogXml::Message> m = DiveLogXml::Parse(bytes, &error);
    EXPECT_TRUE(m.has_value()) << error.toStdString();
    return m.value_or(DiveLogXml::Message{});
}

} // namespace

// The tests work on bytes in memory, built by DiveLogXml::Build or written by hand, and hand them
// to Parse. Only the tests of Read and Write touch files, inside the fixture's own directory. No
// logbook is opened.
class DiveLogXmlTest : public DatastoreTest
{
};

TEST_F(DiveLogXmlTest, AWrittenLogReadsBackWithItsHeaderSamplesAndBookmarks)
{
    const FixtureDive dive = MakeFixtureDive();
    // Build takes one list with the bookmarks standing among the samples. Parse separates the two
    // again, so the results are compared with the fixture's separate lists.
    const std::vector<Nembo9Sample> rows = MergedRows(dive);
    const DiveLogXml::Message m = MustParse(DiveLogXml::Build(dive.log, rows));
    const Nembo9Log &in = dive.log, &out = m.log;

    EXPECT_TRUE(m.hasDate);
    // The message holds the time in whole seconds, so the start may differ by up to half a second.
    EXPECT_NEAR(out.startTime, in.startTime, 0.5 / 86400);
    // This counts the SAMPLE elements, so it is samples and bookmarks together and not the size of
    // the sample list.
    EXPECT_EQ(out.sampleCount, static_cast<int>(rows.size()));
    EXPECT_EQ(out.serialNumber, in.serialNumber);
    EXPECT_EQ(out.dcDiveNumber, in.dcDiveNumber);
    EXPECT_EQ(out.title, in.title);
    EXPECT_EQ(out.notes, in.notes) << "line breaks come back as stored";
    EXPECT_EQ(out.location, in.location);
    EXPECT_EQ(out.customTexts, in.customTexts);
    // A literal, because the maximum depth is written with two decimals and need not equal the
    // fixture's value.
    EXPECT_DOUBLE_EQ(out.maxDepth, 31.46);
    EXPECT_DOUBLE_EQ(out.meanDepth, in.meanDepth);
    EXPECT_DOUBLE_EQ(out.waterTempAtEnd, in.waterTempAtEnd);
    EXPECT_DOUBLE_EQ(out.po2Max, in.po2Max);
    EXPECT_EQ(out.tissuePressures, in.tissuePressures);
    EXPECT_EQ(out.hpTransmitter, true);
    EXPECT_EQ(out.o2Percent3, 50);
    EXPECT_EQ(out.surfaceTime, 3725);
    EXPECT_EQ(out.deviceModel, in.deviceModel);
    EXPECT_TRUE(out.gasChangeTimes.empty()) << "gas changes come back only as type 135 bookmarks";

    // The sizes are asserted before each loop because the parsed size is used to index the
    // fixture.
    ASSERT_EQ(m.samples.size(), dive.samples.size());
    for (size_t i = 0; i < m.samples.size(); ++i) {
        EXPECT_EQ(m.samples[i].sampleTime, dive.samples[i].sampleTime);
        EXPECT_DOUBLE_EQ(m.samples[i].depth, dive.samples[i].depth);
        EXPECT_DOUBLE_EQ(m.samples[i].temperature, dive.samples[i].temperature);
        EXPECT_DOUBLE_EQ(m.samples[i].tankPressure, dive.samples[i].tankPressure);
        EXPECT_DOUBLE_EQ(m.samples[i].cylinderPressure, dive.samples[i].cylinderPressure);
        EXPECT_DOUBLE_EQ(m.samples[i].sacRate, dive.samples[i].sacRate);
    }
    ASSERT_EQ(m.bookmarks.size(), dive.bookmarks.size());
    for (size_t i = 0; i < m.bookmarks.size(); ++i) {
        EXPECT_EQ(m.bookmarks[i].sampleTime, dive.bookmarks[i].sampleTime);
        EXPECT_EQ(m.bookmarks[i].type, dive.bookmarks[i].type);
        EXPECT_DOUBLE_EQ(m.bookmarks[i].depth, dive.bookmarks[i].depth);
        EXPECT_EQ(m.bookmarks[i].name, dive.bookmarks[i].name);
        EXPECT_EQ(m.bookmarks[i].oxygenMix, dive.bookmarks[i].oxygenMix);
    }
}

// Characters the encoding holds must appear as single bytes, others as decimal references. Both
// are checked on the raw bytes, since parsing would hide the difference.
TEST_F(DiveLogXmlTest, TheFileIsInTheEncodingItDeclaresWithReferencesForWhatItCannotHold)
{
    const FixtureDive dive = MakeFixtureDive(3);
    const QByteArray bytes = DiveLogXml::Build(dive.log, MergedRows(dive));

    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"));
    EXPECT_TRUE(bytes.contains("<LOCATION>\xBC"
                               "land \xA4</LOCATION>"))
        << "Œ and € in their ISO-8859-15 bytes";
    // ISO-8859-15 has no place for these two characters, U+6771 and U+4EAC, so their code points
    // appear in decimal. The dash in the next check is U+2014, written as 8212.
    EXPECT_TRUE(bytes.contains("<CUSTOM5>&#26481;&#20140;</CUSTOM5>"));
    EXPECT_TRUE(bytes.contains("Turtle &#8212; big one"));
    // The carriage return has to be a reference: an XML parser turns a raw CR LF into a plain LF,
    // and the notes would not come back as stored.
    EXPECT_TRUE(bytes.contains("First line&#13;\nSecond line with 50% &amp; &lt;more&gt;"));
    // ISO-8859-15 has control characters from 80 to 9F, while Windows-1252 has the euro sign at 80
    // and the long dash at 97. A text encoded with the wrong table would show up here.
    for (char c : bytes)
        EXPECT_FALSE(static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0)
            << "no text turns into a control character";
}

TEST_F(DiveLogXmlTest, ElementsComeInTheirOrderAndFormats)
{
    // A decimal comma is in force while the message is built, so a number formatted by the
    // regional settings would put a comma into it.
    platform::ScopedRegional comma(CommaSettings());
    FixtureDive dive = MakeFixtureDive(1);
    // 12.375 is exact in binary and lies halfway between two results; it must round up to 12.38.
    dive.log.maxDepth = 12.375;
    dive.log.cylinderSize = 11.6;
    // Empty texts still get their element, which is why an empty CUSTOM5 is expected below.
    dive.log.customTexts = {};
    // Leaves the sample as the only row, which the checks for missing bookmark elements at the end
    // rely on. The gas changes are still written, because they come from the log's own lists.
    dive.bookmarks.clear();
    const QByteArray bytes = DiveLogXml::Build(dive.log, MergedRows(dive));

    // Some entries stop at the opening tag or within the value, as with DEPTH and TEMPERATURE,
    // where only the place or the first digits matter here.
    const char *expectedInOrder[] = {"<HEADER>",
                                     "<MSGNAME>VJB001A</MSGNAME>",
                                     "<MSGPACKING>1</MSGPACKING>",
                                     "<MSG>",
                                     "<ARMVELID>40123</ARMVELID>",
                                     "<SAMPLECNT>1</SAMPLECNT>",
                                     "<DATE>24.12.2004</DATE>",
                                     "<TIME>14:05:30</TIME>",
                                     "<MAXDEPTH>12.38</MAXDEPTH>",
                                     "<MEANDEPTH>18.25</MEANDEPTH>",
                                     "<FOLDER></FOLDER>",
                                     "<AIRTEMP>24</AIRTEMP>",
                                     "<CYLINDERSIZE>12</CYLINDERSIZE>",
                                     "<WEIGTH>6.5</WEIGTH>",
                                     "<PO2MAX>1.4</PO2MAX>",
                                     "<HPTRANSMITTER>1</HPTRANSMITTER>",
                                     "<NOPROFILE>0</NOPROFILE>",
                                     "<PREVTPRESSURE_9>1.15</PREVTPRESSURE_9>",
                                     "<CUSTOM5></CUSTOM5>",
                                     "<GASCHANGE>",
                                     "<MIXTIME>0</MIXTIME>",
                                     "<MIXVALUE>32</MIXVALUE>",
                                     "<MIXDEPTH>0</MIXDEPTH>",
                                     "<MIXTIME>600</MIXTIME>",
                                     "<MIXVALUE>36</MIXVALUE>",
                                     "<MIXDEPTH>18.5</MIXDEPTH>",
                                     "<SAMPLE>",
                                     "<SAMPLETIME>20</SAMPLETIME>",
                                     "<DEPTH>",
                                     "<PRESSURE>200000</PRESSURE>",
                                     "<TEMPERATURE>14",
                                     "<BOOKMARK></BOOKMARK>",
                                     "<SACRATE>15</SACRATE>",
                                     "<CYLPRESS>200000</CYLPRESS>",
                                     "</SAMPLE>"};
    // Each search starts where the previous part was found, so a part that exists but stands too
    // early counts as missing. After a miss the position stays, and the later parts are still
    // checked.
    qsizetype at = 0;
    for (const char *part : expectedInOrder) {
        qsizetype found = bytes.indexOf(part, at);
        EXPECT_GE(found, 0) << part << " after byte " << at;
        if (found >= 0)
            at = found;
    }
    EXPECT_FALSE(bytes.contains("BOOKMARKTYPE")) << "a sample row has no type and no oxygen";
    EXPECT_FALSE(bytes.contains("OXYGENPCT"));
    // The whole file is searched, texts included, so the fixture's texts written here must not
    // contain a comma either.
    EXPECT_FALSE(bytes.contains(",")) << "numbers are written with a point under any regional settings";
}

TEST_F(DiveLogXmlTest, AHandWrittenMessageTakesTheDefaultsOfWhatItLeavesOut)
{
    // Three SAMPLE elements of different kinds: one without a type, one of type 135, which becomes
    // a bookmark, and one of type -1, which counts as a sample. The numbers mix decimal comma and
    // point, and both must be read.
    const DiveLogXml::Message m = MustParse(Message(
        "<LOGTITLE></LOGTITLE><MAXDEPTH>12,38</MAXDEPTH><MEANDEPTH>7.5</MEANDEPTH><SAMPLEINTERVAL>12.7"
        "</SAMPLEINTERVAL><HPTRANSMITTER>True</HPTRANSMITTER><NOPROFILE>2</NOPROFILE><SAMPLECNT>3</SAMPLECNT>"
        "<SAMPLE><SAMPLETIME>10</SAMPLETIME><DEPTH>3</DEPTH><BOOKMARK>dropped</BOOKMARK></SAMPLE>"
        "<SAMPLE><SAMPLETIME>20</SAMPLETIME><DEPTH>4,5</DEPTH><BOOKMARKTYPE>135</BOOKMARKTYPE>"
        "<BOOKMARK>Gas change 50%</BOOKMARK><OXYGENPCT>50</OXYGENPCT></SAMPLE>"
        "<SAMPLE><BOOKMARKTYPE>-1</BOOKMARKTYPE></SAMPLE>"));
    EXPECT_EQ(m.log.title, QStringLiteral("No name"));
    EXPECT_FALSE(m.hasDate);
    EXPECT_DOUBLE_EQ(m.log.maxDepth, 12.38);
    EXPECT_DOUBLE_EQ(m.log.meanDepth, 7.5);
    // The interval is a whole number and 12.7 is cut, not rounded.
    EXPECT_EQ(m.log.sampleInterval, 12);
    EXPECT_TRUE(m.log.hpTransmitter);
    EXPECT_TRUE(m.log.noProfile);
    EXPECT_EQ(m.log.serialNumber, 0);
    EXPECT_EQ(m.log.notes, QString());
    ASSERT_EQ(m.samples.size(), 2u);
    EXPECT_EQ(m.samples[0].sampleTime, 10);
    // The row has no bookmark type, so its BOOKMARK text is not taken over.
    EXPECT_EQ(m.samples[0].text, QString());
    // A sample read from XML has 0 here, while one loaded from the logbook has -1.
    EXPECT_EQ(m.samples[0].oxygenPercent, 0);
    // This is the third element. The second one went to the bookmarks, and a missing SAMPLETIME
    // gives 0.
    EXPECT_EQ(m.samples[1].sampleTime, 0);
    ASSERT_EQ(m.bookmarks.size(), 1u);
    EXPECT_EQ(m.bookmarks[0].type, 135);
    EXPECT_EQ(m.bookmarks[0].oxygenMix, 50);
    EXPECT_DOUBLE_EQ(m.bookmarks[0].depth, 4.5);
    EXPECT_EQ(m.bookmarks[0].name, QStringLiteral("Gas change 50%"));

    const DiveLogXml::Message none = MustParse(Message(
        "<DATE>01.02.2005</DATE><TIME>08:30:00</TIME><SAMPLECNT>0</SAMPLECNT>"
        "<SAMPLE><SAMPLETIME>10</SAMPLETIME></SAMPLE><SAMPLE><BOOKMARKTYPE>124</BOOKMARKTYPE></SAMPLE>"));
    EXPECT_TRUE(none.hasDate);
    // 08:30 is 8.5 of 24 hours, added to the day as a fraction.
    EXPECT_NEAR(none.log.startTime, TDateTime::EncodeDate(2005, 2, 1) + 8.5 / 24, 1e-9);
    EXPECT_TRUE(none.samples.empty()) << "SAMPLECNT 0 reads no SAMPLE";
    EXPECT_TRUE(none.bookmarks.empty());
}

TEST_F(DiveLogXmlTest, BooleanElementsTakeNumbersAndWordsAndRefuseOtherText)
{
    struct Case {
        const char *text;
        bool value;
    };
    // Any number other than zero is true, even -1 and 2.5. Words are taken in any case, and an
    // empty element gives the default, which is false for this field.
    for (const Case &c : {Case{"1", true}, Case{"0", false}, Case{"-1", true}, Case{"2.5", true},
                          Case{"TRUE", true}, Case{"false", false}, Case{"", false}}) {
        QByteArray body = QByteArray("<NOPROFILE>") + c.text + "</NOPROFILE>";
        EXPECT_EQ(MustParse(Message(body.constData())).log.noProfile, c.value) << c.text;
    }
    QString error;
    // One unreadable boolean refuses the whole message; it does not fall back to the default.
    EXPECT_FALSE(DiveLogXml::Parse(Message("<HPTRANSMITTER>yes</HPTRANSMITTER>"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("'yes' is not a valid boolean value"))) << error.toStdString();
}

// The data module's element readers, as the archive import and the community messages call them.
TEST_F(DiveLogXmlTest, TheDataModuleReadsElementsAsTheirKindOrTakesTheDefault)
{
    // Each element stands for one kind of input: padded text, an empty element, fractions of both
    // signs, a number too large for an int, both decimal signs, and a boolean word that is none.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<MSG><SITE> Blue Hole </SITE><EMPTY></EMPTY><DIVENO>12.9</DIVENO>"
                                "<DROP>-7.6</DROP><HUGE>1e12</HUGE><DEPTH>3,5</DEPTH><TEMP>21.25</TEMP>"
                                "<ON>True</ON><OFF>0</OFF><MAYBE>maybe</MAYBE></MSG>"));
    const pugi::xml_node msg = doc.child("MSG");
    const QString none = QStringLiteral("none");

    // The spaces around the text belong to the value and are kept.
    EXPECT_EQ(TNembo9Data::GetXmlString(msg, "SITE", none), QStringLiteral(" Blue Hole "));
    // An empty element counts as a missing one, and both give the default.
    EXPECT_EQ(TNembo9Data::GetXmlString(msg, "EMPTY", none), none);
    EXPECT_EQ(TNembo9Data::GetXmlString(msg, "MISSING", none), none);

    // Fractions are cut towards zero, so 12.9 gives 12 and -7.6 gives -7. A number beyond the int
    // range gives 0, not the default 5, which is kept for empty and missing elements.
    const std::pair<const char *, int> integers[] = {
        {"DIVENO", 12}, {"DROP", -7}, {"HUGE", 0}, {"EMPTY", 5}, {"MISSING", 5}};
    for (const auto &[tag, value] : integers)
        EXPECT_EQ(TNembo9Data::GetXmlInteger(msg, tag, 5), value) << tag;

    const std::pair<const char *, double> reals[] = {{"DEPTH", 3.5}, {"TEMP", 21.25}, {"MISSING", -1}};
    for (const auto &[tag, value] : reals)
        EXPECT_DOUBLE_EQ(TNembo9Data::GetXmlDouble(msg, tag, -1), value) << tag;

    EXPECT_TRUE(TNembo9Data::GetXmlBoolean(msg, "ON", false));
    // The default is the opposite of the stored value here and in the line before, so returning it
    // by mistake would be noticed.
    EXPECT_FALSE(TNembo9Data::GetXmlBoolean(msg, "OFF", true));
    EXPECT_TRUE(TNembo9Data::GetXmlBoolean(msg, "MISSING", true));
    // The reader itself throws, whereas Parse reports such a text through its error string.
    EXPECT_THROW(TNembo9Data::GetXmlBoolean(msg, "MAYBE", false), EConvertError);
}

TEST_F(DiveLogXmlTest, FilesThatAreNoMessageAreRefusedWithTheReason)
{
    // A complete message without sample rows. Its first half serves below as a file that breaks
    // off.
    const QByteArray whole = DiveLogXml::Build(MakeFixtureDive(5).log, {});
    struct Case {
        QByteArray bytes;
        const char *reason;
    };
    // The reasons are parts of the error text, so each input must be refused for its own fault and
    // not for some other. In the bytes, E2 82 is a euro sign without its last byte, ED A0 80 is
    // the surrogate U+D800 and EF BF BF is U+FFFF. The literal before "Anna" is split because the
    // A would be read as a further hex digit. The UTF-16BE entry is a lone surrogate followed by
    // "<" and needs its length of 6, since it contains zero bytes.
    const Case cases[] = {
        {"this is not xml", "not well-formed XML"},
        {whole.left(whole.size() / 2), "not well-formed XML"},
        {"<?xml version=\"1.0\"?><VARVIK><HEADER/></VARVIK>", "no MSG element"},
        {"<?xml version=\"1.0\" encoding=\"NO-SUCH-CODE\"?><VARVIK><MSG/></VARVIK>", "encoding it declares"},
        // Bytes that are not UTF-8 where UTF-8 is declared or meant: a Latin-9 letter, a cut sequence, an
        // overlong form and an encoded surrogate.
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><VARVIK><MSG><LOGTITLE>\xC4gir</LOGTITLE></MSG></VARVIK>",
         "encoding it declares (UTF-8)"},
        {"<?xml version=\"1.0\" encoding=\"utf8\"?><VARVIK><MSG><LOGTITLE>\xE2\x82</LOGTITLE></MSG></VARVIK>",
         "encoding it declares (UTF-8)"},
        {"<VARVIK><MSG><LOGTITLE>\xC0\xAF</LOGTITLE></MSG></VARVIK>", "encoding it declares (UTF-8)"},
        {"<VARVIK><MSG><SITE>\xED\xA0\x80</SITE></MSG></VARVIK>", "encoding it declares (UTF-8)"},
        {QByteArray(), "not well-formed XML"},
        // Character references to what XML does not allow: a surrogate, control characters, the two
        // non-characters, beyond the last code point, in either notation.
        {Message("<LOGTITLE>A&#xD800;B</LOGTITLE>"), "not well-formed XML"},
        {Message("<LOGTITLE>&#7;</LOGTITLE>"), "not well-formed XML"},
        {Message("<SITE>x&#x1F;</SITE>"), "not well-formed XML"},
        {Message("<SITE>&#0;</SITE>"), "not well-formed XML"},
        {Message("<SITE>&#xFFFE;&#65535;</SITE>"), "not well-formed XML"},
        {Message("<SITE>&#x110000;</SITE>"), "not well-formed XML"},
        {Message("<SITE>&#99999999999999999999999;</SITE>"), "not well-formed XML"},
        // The same characters as they stand: the writer could only give them back as such references.
        {Message("<PARTNER>\x01" "Anna</PARTNER>"), "Character XML does not allow"},
        {Message("<SITE>x\x1F</SITE>"), "Character XML does not allow"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><VARVIK><MSG><SITE>\xEF\xBF\xBF</SITE></MSG></VARVIK>",
         "Character XML does not allow"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><VARVIK><MSG><SITE>\x07</SITE></MSG></VARVIK>",
         "Character XML does not allow"},
        // A byte-order mark names the encoding: text that is not in it, or a declaration of another.
        {Utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><V/>"), false),
         "is in UTF-16LE (its byte-order mark shows it) but declares ISO-8859-15"},
        {QByteArray("\xFE\xFF\xD8\x00\x00<", 6), "byte-order mark shows (UTF-16BE)"},
        {QByteArray("\xEF\xBB\xBF<VARVIK><MSG><LOGTITLE>\xC4gir</LOGTITLE></MSG></VARVIK>"),
         "byte-order mark shows (UTF-8)"},
        // Tenths of more than one digit: cut to a word they passed for 0 ms, or overflowed.
        {Message("<DATE>24.12.2004</DATE><TIME>14:05:30,16384</TIME>"), "not a valid date and time"},
        {Message("<DATE>24.12.2004</DATE><TIME>14:05:30,888888080</TIME>"), "not a valid date and time"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(DiveLogXml::Parse(c.bytes, &error).has_value()) << c.bytes.left(40).constData();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    QString error;
    // A file that cannot be opened gives its own reason, apart from those of the parser.
    EXPECT_FALSE(DiveLogXml::Read(Path(QStringLiteral("missing.xml")), &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("Cannot open"))) << error.toStdString();
}

TEST_F(DiveLogXmlTest, AByteOrderMarkAndAllowedCharacterReferencesAreRead)
{
    // The same message in the encodings a byte-order mark shows, declared as XML lets them be.
    const QString title = QString::fromUtf8("\xc3\x84gir \xe2\x82\xac \xf0\x9f\x90\xa0");
    // Yields text, not bytes. The declared name is only written into it, and each case chooses the
    // actual encoding when it converts the result.
    auto document = [&](const char *declared) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><VARVIK><MSG><LOGTITLE>%2</LOGTITLE>"
                              "</MSG></VARVIK>")
            .arg(QLatin1String(declared), title);
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        QString title;
    };
    // The bare name UTF-16 leaves the byte order open, so the mark must decide it. The allowed
    // references lie right beside the refused ones, such as U+E000 after the surrogates and U+FFFD
    // before U+FFFE. The sequence &#38;#7; gives the text "&#7;", because the result of a
    // reference is not read as a reference again.
    const Case cases[] = {
        {"UTF-16LE declared UTF-16", Utf16(document("UTF-16"), false), title},
        {"UTF-16BE declared UTF-16", Utf16(document("UTF-16"), true), title},
        {"UTF-16LE declared by its own name", Utf16(document("UTF-16LE"), false), title},
        {"UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + document("UTF-8").toUtf8(), title},
        {"UTF-8 mark without declaration",
         QByteArray("\xEF\xBB\xBF<VARVIK><MSG><LOGTITLE>") + title.toUtf8() + "</LOGTITLE></MSG></VARVIK>",
         title},
        {"references XML allows",
         Message("<LOGTITLE>a&#9;b&#xA;c&#xE000;&#x10FFFF;&#xFFFD;&#38;#7;</LOGTITLE>"),
         QStringLiteral("a\tb\nc") + QChar(0xE000) + QString::fromUcs4(U"\U0010FFFF") + QChar(0xFFFD) +
             QStringLiteral("&#7;")},
        {"a reference inside CDATA or a comment is text",
         Message("<!-- &#7; --><LOGTITLE><![CDATA[&#xD800;]]></LOGTITLE>"), QStringLiteral("&#xD800;")},
    };
    for (const Case &c : cases) {
        // MustParse reports a failure at its own line, so the trace is needed to tell which case
        // it was.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MustParse(c.bytes).log.title, c.title);
    }
}

TEST_F(DiveLogXmlTest, AMessageWithoutDeclarationIsReadAsUtf8)
{
    // With neither a mark nor a declaration XML means UTF-8. Read as ISO-8859-15, each of these
    // letters beyond ASCII would turn into two or three others.
    const DiveLogXml::Message m =
        MustParse(QByteArray("<VARVIK><MSG><LOGTITLE>") + QString::fromUtf8("Ägir €").toUtf8() +
                  "</LOGTITLE></MSG></VARVIK>");
    EXPECT_EQ(m.log.title, QString::fromUtf8("Ägir €"));
}

TEST_F(DiveLogXmlTest, WritingReplacesTheFileWholeOrReportsWhyItCouldNot)
{
    const FixtureDive dive = MakeFixtureDive(4);
    const QString path = Path(QStringLiteral("dive.xml"));
    {
        // Closed at the end of this block, before the message is written, so that the old content
        // is on disk and no handle is open. Any remainder of it would spoil the XML read back.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    QString error;
    ASSERT_TRUE(DiveLogXml::Write(path, dive.log, MergedRows(dive), &error)) << error.toStdString();
    std::optional<DiveLogXml::Message> back = DiveLogXml::Read(path, &error);
    ASSERT_TRUE(back.has_value()) << error.toStdString();
    EXPECT_EQ(back->log.title, dive.log.title);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("dive.xml")})
        << "no temporary file stays behind";

    // A missing folder is not created. The call fails and the error names the path.
    EXPECT_FALSE(DiveLogXml::Write(Path(QStringLiteral("no/such/folder/dive.xml")), dive.log, {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("no/such/folder/dive.xml"))) << error.toStdString();
}

// Reals are written as the general 15-digit conversion of the rounded value with a point, whichever
// settings are in force; rounded values are written without the general conversion, so both are held
// against each other.
TEST_F(DiveLogXmlTest, RealsAreTheRoundedValueInTheGeneralFormWithAPoint)
{
    // The pairs are a value and its number of decimals, with -1 for no rounding. They include ties
    // such as 0.5, 1.5 and -12.5, results that become zero such as -0.004, values near and beyond
    // the 32-bit range, and 999999999999999 beside 1e15, the first number that no longer fits 15
    // digits.
    const std::pair<double, int> values[] = {
        {12.375, 2},        {-0.004, 2},
        {-12.5, 0},         {0.5, 0},
        {1.5, 0},           {199999.6, 0},
        {14.5, 2},          {1e-5, 4},
        {0.0001, 4},        {-3.14159, 3},
        {2147483.647, 2},   {3e12, 2},
        {123456789.125, 1}, {999999999999999.0, 0},
        {1e15, 0},          {18.2, -1},
        {0.1 + 0.2, -1},    {1e20, 2},
        {-7.25, 1},         {100.0, 4},
    };
    // Both settings must give the same text, since the point may not depend on them.
    for (const platform::RegionalSettings &settings : {PointSettings(), CommaSettings()}) {
        platform::ScopedRegional regional(settings);
        for (const auto &[value, decimals] : values) {
            // Rounding comes before the conversion, so the reference is the general form of the
            // rounded number. 12.375 is compared as 12.38, and 0.1 + 0.2 goes in unrounded.
            const double rounded =
                decimals < 0 ? value : static_cast<double>(RoundToDecimals(decimals, value));
            EXPECT_EQ(DiveLogXml::RealText(value, decimals), MQZDataConverter::FloatToStrDot(rounded))
                << value << " to " << decimals << " decimals";
        }
    }
    // The loop only shows that two conversions agree; these literals fix the result itself. A
    // negative value rounded to zero has no minus sign, and no trailing zeros are written.
    EXPECT_EQ(DiveLogXml::RealText(12.375, 2), QStringLiteral("12.38"));
    EXPECT_EQ(DiveLogXml::RealText(-0.004, 2), QStringLiteral("0"));
    EXPECT_EQ(DiveLogXml::RealText(100.0, 4), QStringLiteral("100"));
}
