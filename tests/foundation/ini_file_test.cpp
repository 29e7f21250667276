/*
 * Checks that INI files are read in the Windows manner and written back with as few changed bytes
 * as possible. TMemIniFile collects changes in memory until UpdateFile, while TIniFile writes each
 * change through at once, so several objects can share a file. Most tests write raw bytes, go
 * through one of these classes and compare the raw bytes again, because encoding, line ends and
 * untouched lines are part of the contract. The later tests cover refused entries, concurrent
 * writers, missing permissions and failed saves, where the old content has to survive.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "foundation/settings/ini_file.h"
#include "ini_test_util.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::readBytes;
using test::writeBytes;

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Numbers and dates are expected in German form, so the tests must not depend on the
        // machine's locale. The default locale is shared by the whole process and therefore
        // restored in TearDown.
        savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override { QLocale::setDefault(savedLocale); }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    QLocale savedLocale;
};

// QStringEncoder writes no byte order mark by default, so the tests put the mark in front
// themselves.
QByteArray encode(const QString& text, QStringConverter::Encoding enc)
{
    QStringEncoder e(enc);
    return e.encode(text);
}

// One fixture per encoding: unknown lines, comments, blank lines, LF line ends and a last line
// without line end must survive a write; the one changed line and the added ones take the
// file's line end and encoding.
struct RoundTripCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    QByteArray bom;
    QStringConverter::Encoding encoding;
    TIniEncoding expected;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class IniRoundTrip : public IniFileTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(IniRoundTrip, KeepsUntouchedContentAndEncoding)
{
    const RoundTripCase& c = GetParam();
    const QString before = QStringLiteral(
        "; Kopfzeile mit Umlaut: Grüße\n"
        "[[Standard]]\n"
        "Pfad = \"C:\\Daten\\\" \n"
        "Unbekannte Zeile ohne Gleichheitszeichen\n"
        "Alt=1\n"
        "\n"
        "[Andere]\n"
        "Wert=Äpfel");
    // "Neu" goes behind the last filled line of its section, ahead of the blank line, and the new
    // section gets a blank line before it. "Wert=Äpfel" gains a line end only because lines now
    // follow it.
    const QString after = QStringLiteral(
        "; Kopfzeile mit Umlaut: Grüße\n"
        "[[Standard]]\n"
        "Pfad = \"C:\\Daten\\\" \n"
        "Unbekannte Zeile ohne Gleichheitszeichen\n"
        "Alt=2\n"
        "Neu=Öl\n"
        "\n"
        "[Andere]\n"
        "Wert=Äpfel\n"
        "\n"
        "[Dritte]\n"
        "X=y\n");
    const QString file = path(QStringLiteral("t.ini"));
    writeBytes(file, c.bom + encode(before, c.encoding));

    TMemIniFile ini(file);
    EXPECT_EQ(ini.Encoding(), c.expected);
    // Only the outer brackets delimit a section, so "[[Standard]]" is named "[Standard]". Names
    // match in any case, the quotes belong to the value, and the blank behind them does not.
    EXPECT_EQ(ini.ReadString(QStringLiteral("[standard]"), QStringLiteral("PFAD"), {}),
              QStringLiteral("\"C:\\Daten\\\""));
    EXPECT_EQ(ini.ReadString(QStringLiteral("andere"), QStringLiteral("wert"), {}), QStringLiteral("Äpfel"));
    // The key is given as "alt", but the line keeps the file's spelling "Alt".
    ini.WriteInteger(QStringLiteral("[Standard]"), QStringLiteral("alt"), 2);
    ini.WriteString(QStringLiteral("[Standard]"), QStringLiteral("Neu"), QStringLiteral("Öl"));
    ini.WriteString(QStringLiteral("Dritte"), QStringLiteral("X"), QStringLiteral("y"));
    ini.UpdateFile();

    EXPECT_EQ(readBytes(file), c.bom + encode(after, c.encoding));
}

// Latin-1 can stand in for the Ansi case because the umlauts and ß used here have the same bytes
// in Windows-1252; the two differ only from 0x80 to 0x9F.
INSTANTIATE_TEST_SUITE_P(
    Encodings, IniRoundTrip,
    ::testing::Values(RoundTripCase{"Ansi", {}, QStringConverter::Latin1, TIniEncoding::Ansi},
                      RoundTripCase{"Utf8", "\xEF\xBB\xBF", QStringConverter::Utf8, TIniEncoding::Utf8},
                      RoundTripCase{"Utf16LE", "\xFF\xFE", QStringConverter::Utf16LE, TIniEncoding::Utf16LE},
                      RoundTripCase{"Utf16BE", "\xFE\xFF", QStringConverter::Utf16BE, TIniEncoding::Utf16BE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, UntouchedBytesSurviveEvenWhenTheyAreNoValidText)
{
    // An invalid UTF-8 sequence and CR-only line ends in lines nobody writes stay as they are.
    const QString file = path(QStringLiteral("raw.ini"));
    // The lone CR ends the "Kaputt" line, so B is a key of its own in section A. D stands on a
    // last line without a line end and must not gain one when its value changes.
    const QByteArray bytes = "\xEF\xBB\xBF[A]\r\nKaputt=\xC3\x28\xFF\rB=1\r\n[C]\r\nD=2";
    writeBytes(file, bytes);
    TMemIniFile ini(file);
    ini.WriteString(QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("3"));
    // Writing the value already there must leave the line alone, next to bytes that could not be
    // decoded and encoded again without loss.
    ini.WriteString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("1"));  // unchanged value
    ini.UpdateFile();
    EXPECT_EQ(readBytes(file), QByteArray("\xEF\xBB\xBF[A]\r\nKaputt=\xC3\x28\xFF\rB=1\r\n[C]\r\nD=3"));
}

TEST_F(IniFileTest, AnsiFileBecomesUtf8OnlyWhenAValueDoesNotFit)
{
    const QString file = path(QStringLiteral("ansi.ini"));
    writeBytes(file, "[S]\r\nA=\xE4\x80\r\n");  // "ä€" in Windows-1252

    TMemIniFile fits(file);
    // All of these characters exist in Windows-1252, the euro sign as 0x80, so the file keeps its
    // encoding and the first line its bytes.
    fits.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("Grüße €"));
    fits.UpdateFile();
    // The e is written as \x65 because a plain e after \xDF would be read as one more hex digit of
    // that escape.
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nA=\xE4\x80\r\nB=Gr\xFC\xDF\x65 \x80\r\n"));

    TMemIniFile wide(file);
    // Ł and ź have no place in Windows-1252. The whole file then moves to UTF-8 with a mark, and
    // the old lines must be decoded and encoded anew: byte E4 turns into the two bytes of "ä".
    wide.WriteString(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("Łódź"));
    wide.UpdateFile();
    EXPECT_EQ(wide.Encoding(), TIniEncoding::Utf8);
    EXPECT_EQ(readBytes(file), QByteArray("\xEF\xBB\xBF") + QByteArray("[S]\r\nA=ä€\r\nB=Grüße €\r\nC=Łódź\r\n"));
    EXPECT_EQ(TMemIniFile(file).ReadString(QStringLiteral("S"), QStringLiteral("A"), {}), QStringLiteral("ä€"));
}

// A file that must be UTF-8 is rewritten whole in it, untouched lines included; a file already
// in the encoding is not written at all.
TEST_F(IniFileTest, SetEncodingRewritesEveryLine)
{
    const QString file = path(QStringLiteral("status.ini"));
    writeBytes(file, "[S]\r\nA=\xE4\r\n;K\xF6ln\r\n");
    TMemIniFile ini(file);
    // The comment line is converted as well, since a single F6 byte left behind would be invalid
    // in a UTF-8 file.
    ini.SetEncoding(TIniEncoding::Utf8);
    ini.UpdateFile();
    EXPECT_EQ(readBytes(file), QByteArray("\xEF\xBB\xBF") + QByteArray("[S]\r\nA=ä\r\n;Köln\r\n"));

    writeBytes(file, "[S]\nA=\xC3\xA4\n");
    TMemIniFile same(file);
    same.SetEncoding(TIniEncoding::Utf8NoMark);
    // With the file gone, any write would create it again, so its absence after UpdateFile proves
    // that nothing was written.
    QFile::remove(file);
    same.UpdateFile();
    EXPECT_FALSE(QFile::exists(file));
}

// What Linux editors write: UTF-8 without mark. It reads as UTF-8, and a save keeps the untouched
// lines' bytes and writes the changed ones as UTF-8 again, without a mark, however often it runs.
TEST_F(IniFileTest, Utf8WithoutMarkIsReadAndKeptAsUtf8)
{
    const QString file = path(QStringLiteral("linux.ini"));
    writeBytes(file, "[Kunde]\nName=M\xC3\xBCller\nOrt=K\xC3\xB6ln\n");
    // The second round starts from the first one's output and must reproduce it byte for byte,
    // with "Stadt" still there only once.
    for (int round = 0; round < 2; ++round) {
        TIniFile ini(file);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Kunde"), QStringLiteral("Name"), {}), QStringLiteral("Müller"));
        ini.WriteString(QStringLiteral("Kunde"), QStringLiteral("Ort"), QStringLiteral("Düsseldorf"));
        ini.WriteString(QStringLiteral("Kunde"), QStringLiteral("Stadt"), QStringLiteral("Łódź"));
        EXPECT_EQ(ini.Encoding(), TIniEncoding::Utf8NoMark);
        EXPECT_EQ(readBytes(file), QByteArray("[Kunde]\nName=Müller\nOrt=Düsseldorf\nStadt=Łódź\n"));
    }

    // One byte that is no UTF-8 makes the whole file Windows-1252, as before.
    writeBytes(file, "[Kunde]\r\nName=M\xC3\xBCller\r\nOrt=K\xF6ln\r\n");
    // F6 before an "l" is no valid UTF-8 sequence. The choice holds for the whole file, so the two
    // bytes of "ü" in the name now read as two characters, "Ã¼".
    TMemIniFile ansi(file);
    EXPECT_EQ(ansi.Encoding(), TIniEncoding::Ansi);
    EXPECT_EQ(ansi.ReadString(QStringLiteral("Kunde"), QStringLiteral("Ort"), {}), QStringLiteral("Köln"));
    EXPECT_EQ(ansi.ReadString(QStringLiteral("Kunde"), QStringLiteral("Name"), {}), QStringLiteral("MÃ¼ller"));
}

// A UTF-16 file whose last character lost its second byte keeps that byte, at the end of the
// file, where lines added before it stay whole characters.
TEST_F(IniFileTest, Utf16FileWithACutLastCharacterKeepsItsLastByte)
{
    const QString file = path(QStringLiteral("halb.ini"));
    // The "z" makes the number of bytes after the mark odd, so it forms no UTF-16 character. It
    // must not show up in the value of B.
    writeBytes(file, "\xFF\xFE" + encode(QStringLiteral("[S]\r\nA=1\r\nB=xy"), QStringConverter::Utf16LE) + "z");
    TMemIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("B"), {}), QStringLiteral("xy"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
    ini.UpdateFile();
    EXPECT_EQ(readBytes(file),
              "\xFF\xFE" + encode(QStringLiteral("[S]\r\nA=2\r\nB=xy"), QStringConverter::Utf16LE) + "z");
}

TEST_F(IniFileTest, NewFileIsUtf8WithBomAndCrLf)
{
    // Without an existing file there is no style to follow, so the defaults apply: mark, CR LF, a
    // blank line between sections, and booleans as 1 and 0.
    const QString file = path(QStringLiteral("neu.ini"));
    TMemIniFile ini(file);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("A")));
    ini.WriteBool(QStringLiteral("A"), QStringLiteral("An"), true);
    ini.WriteBool(QStringLiteral("A"), QStringLiteral("Aus"), false);
    ini.WriteString(QStringLiteral("B"), QStringLiteral("Text"), QStringLiteral("ü"));
    EXPECT_FALSE(QFile::exists(file)) << "an in-memory object writes only on UpdateFile";
    ini.UpdateFile();
    EXPECT_EQ(readBytes(file), QByteArray("\xEF\xBB\xBF[A]\r\nAn=1\r\nAus=0\r\n\r\n[B]\r\nText=\xC3\xBC\r\n"));
}

TEST_F(IniFileTest, ReadsAsTheWindowsFormatDoes)
{
    const QString file = path(QStringLiteral("lesen.ini"));
    // Each line tests one rule: a value ahead of any section, blanks around name and value, a
    // repeated key, a comment with an equals sign, a line without a name, and a repeated section.
    writeBytes(file,
               "Vorher=ohne Abschnitt\n"
               "[Werte]\n"
               "  Leer =   \n"
               "Doppelt=erster\n"
               "doppelt=zweiter\n"
               "; Kommentar=kein Wert\n"
               "=ohne Namen\n"
               "Zitat=\"  mit Blanks  \"\n"
               "[werte]\n"
               "Spaeter=aus zweitem Abschnitt\n"
               "[Andere]\n"
               "B=2\n");
    TMemIniFile ini(file);
    const QString s = QStringLiteral("WERTE");
    // A key with an empty value exists, so reading it gives an empty string and not the default.
    EXPECT_TRUE(ini.ValueExists(s, QStringLiteral("leer")));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Leer"), QStringLiteral("def")), QString());
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Doppelt"), {}), QStringLiteral("erster"));
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("Zitat"), {}), QStringLiteral("\"  mit Blanks  \""));
    EXPECT_FALSE(ini.ValueExists(s, QStringLiteral("; Kommentar")));
    EXPECT_FALSE(ini.ValueExists(s, QStringLiteral("Spaeter"))) << "the first section of a name counts";
    EXPECT_FALSE(ini.SectionExists(QString()));
    // The second "[werte]" is not listed again, and its key "Spaeter" stays out of the key list
    // below. Repeated keys, in contrast, are both listed, although reading returns the first one's
    // value.
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("Werte"), QStringLiteral("Andere")}));
    EXPECT_EQ(ini.ReadSection(s), (QStringList{QStringLiteral("Leer"), QStringLiteral("Doppelt"),
                                               QStringLiteral("doppelt"), QStringLiteral("Zitat")}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("andere")), QStringList{QStringLiteral("B=2")});
}

TEST_F(IniFileTest, NumbersBooleansAndDates)
{
    struct Case {
        const char* text;
        int integer;  // ReadInteger with default 77
        bool boolean; // ReadBool with default true
    };
    // A value that cannot be read gives the default: 2147483648 is one above the largest 32-bit
    // integer, so 77 comes back. "$FFFFFFFF" does fit as a bit pattern and gives -1. Booleans
    // follow the integer, 0 being false and other numbers true, so "ja" is true only because the
    // default is.
    const Case cases[] = {
        {"12", 12, true},          {" -7 ", -7, true},      {"0", 0, false},
        {"0x1F", 31, true},        {"$ff", 255, true},      {"$FFFFFFFF", -1, true},
        {"2147483647", 2147483647, true}, {"2147483648", 77, true}, {"1.5", 77, true},
        {"ja", 77, true},          {"", 77, true},          {"0x", 77, true},
        {"\xD9\xA3", 77, true},  // an Arabic-Indic digit is no integer here
    };
    // The braces matter: with QString() this line would declare a function. No file name is
    // needed, since the test stays in memory.
    TMemIniFile ini(QString{});
    for (const Case& c : cases) {
        ini.WriteString(QStringLiteral("N"), QStringLiteral("V"), QString::fromUtf8(c.text));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QStringLiteral("V"), 77), c.integer) << c.text;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("N"), QStringLiteral("V"), true), c.boolean) << c.text;
    }
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("fehlt"), false));

    ini.WriteFloat(QStringLiteral("N"), QStringLiteral("F"), 1234.5);
    // The decimal comma comes from the German default locale set in SetUp; no thousands separator
    // is written.
    EXPECT_EQ(ini.ReadString(QStringLiteral("N"), QStringLiteral("F"), {}), QStringLiteral("1234,5"));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("N"), QStringLiteral("F"), 0), 1234.5);
    ini.WriteString(QStringLiteral("N"), QStringLiteral("F"), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("N"), QStringLiteral("F"), 9.5), 9.5);

    ini.WriteDate(QStringLiteral("D"), QStringLiteral("Tag"), QDate(2024, 3, 5));
    EXPECT_EQ(ini.ReadString(QStringLiteral("D"), QStringLiteral("Tag"), {}), QStringLiteral("05.03.2024"));
    const QDate def(2000, 1, 1);
    // Two-digit years are taken in the current century, so the expected year is computed: for
    // 2024, 2024 / 100 * 100 = 2000, and "24" becomes 2024.
    const int century = QDate::currentDate().year() / 100 * 100;
    const struct {
        const char* text;
        // Days that do not exist, other formats and incomplete dates give the default, while a
        // time behind the date is ignored. "29.02.23" is invalid whatever the century, since a
        // year ending in 23 is no leap year.
        QDate expected;
    } dates[] = {
        {"5.3.2024", QDate(2024, 3, 5)},  {"05.03.24", QDate(century + 24, 3, 5)},
        {"31.02.2024", def},              {"2024-03-05", def},
        {"5.3.", def},                    {"05.03.2024 10:00:00", QDate(2024, 3, 5)},
        {"29.02.23", def},                {"31.12.9999", QDate(9999, 12, 31)},
    };
    for (const auto& d : dates) {
        ini.WriteString(QStringLiteral("D"), QStringLiteral("Tag"), QString::fromLatin1(d.text));
        EXPECT_EQ(ini.ReadDate(QStringLiteral("D"), QStringLiteral("Tag"), def), d.expected) << d.text;
    }
    ini.WriteDate(QStringLiteral("D"), QStringLiteral("Tag"), QDate(9999, 12, 31));
    EXPECT_EQ(ini.ReadString(QStringLiteral("D"), QStringLiteral("Tag"), {}), QStringLiteral("31.12.9999"));
    EXPECT_EQ(ini.ReadDate(QStringLiteral("D"), QStringLiteral("Tag"), def), QDate(9999, 12, 31));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKeyKeepTheNeighbours)
{
    const QString file = path(QStringLiteral("loeschen.ini"));
    writeBytes(file,
               "[A]\r\nx=1\r\n\r\n"
               "[B]\r\n; zu B\r\ny=2\r\nz=3\r\n\r\n"
               "; gehört zu C\r\n[C]\r\nw=4\r\n"
               "[b]\r\nnoch=5\r\n");
    TMemIniFile ini(file);
    // Erasing removes both "[B]" and the later "[b]", although reading uses only the first section
    // of a name. The comment inside B goes with it, but the one directly above "[C]" stays with C,
    // and one blank line remains as separator.
    ini.EraseSection(QStringLiteral("b"));
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("X"));
    // Deleting a key that is not there is no error and changes nothing.
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("fehlt"));
    ini.UpdateFile();
    EXPECT_EQ(readBytes(file), QByteArray("[A]\r\n\r\n; gehört zu C\r\n[C]\r\nw=4\r\n"));
}

TEST_F(IniFileTest, InvalidEntriesAreRefusedAndChangeNothing)
{
    const QString file = path(QStringLiteral("x.ini"));
    writeBytes(file, "[S]\r\nA=1\r\n");
    TIniFile ini(file);
    // Each entry would read back as something else: a line break would start a new line, "B=C"
    // would be split at its equals sign, ";K" would be a comment, and an empty section or key
    // could not be found again.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } bad[] = {
        {"S", "A", "zwei\r\nZeilen"}, {"S", "B=C", "x"}, {"S", "", "x"},
        {"S", ";K", "x"},             {"S\n", "A", "x"}, {"", "A", "x"},
    };
    for (const auto& b : bad) {
        EXPECT_THROW(ini.WriteString(QString::fromLatin1(b.section), QString::fromLatin1(b.key),
                                     QString::fromLatin1(b.value)),
                     EIniFileError)
            << b.key;
    }
    // One element must be one line. "A=1\nB=2" would become two, so the whole list is refused and
    // the old content stays.
    EXPECT_THROW(ini.SetStrings({QStringLiteral("[S]"), QStringLiteral("A=1\nB=2")}), EIniFileError);
    // The object writes through, so an accepted entry would already be in the file at this point.
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nA=1\r\n"));
}

TEST_F(IniFileTest, WriteThroughObjectsKeepEachOthersValues)
{
    const QString file = path(QStringLiteral("gemeinsam.ini"));
    TIniFile a(file);
    TIniFile b(file);
    a.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
    b.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
    // `a` was created before `b` wrote, so it has to notice the changed file instead of answering
    // from what it knew. The same holds for its next write, which must keep B.
    EXPECT_EQ(a.ReadString(QStringLiteral("S"), QStringLiteral("B"), {}), QStringLiteral("2"));
    a.WriteString(QStringLiteral("S"), QStringLiteral("C"), QStringLiteral("3"));
    EXPECT_EQ(readBytes(file), QByteArray("\xEF\xBB\xBF[S]\r\nA=1\r\nB=2\r\nC=3\r\n"));

    // Writers on several threads, each with its own object, lose nothing.
    std::vector<std::thread> writers;
    // Four threads write 25 keys each into one file. Each write reads, changes and saves the whole
    // file, so two overlapping writes without a lock would drop a key, and a section would then
    // show fewer than 25.
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&, t] {
            TIniFile own(file);
            for (int i = 0; i < 25; ++i)
                own.WriteInteger(QStringLiteral("T%1").arg(t), QStringLiteral("K%1").arg(i), i);
        });
    }
    for (auto& w : writers)
        w.join();
    TMemIniFile check(file);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(check.ReadSection(QStringLiteral("T%1").arg(t)).size(), 25) << t;
    // The lock file exists only while a write runs; none may be left behind.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".lock")));
}

TEST_F(IniFileTest, UnreadableFileGivesDefaultsAndIsNeverReplaced)
{
    const QString file = path(QStringLiteral("geheim.ini"));
    writeBytes(file, "[S]\r\nA=1\r\n");
    // Mode 0200 allows writing but not reading. This is the risky case: a save could succeed and
    // replace content that the object has not been able to read.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0200), 0);
    test::ScriptedSeams ui;
    // The mode bits only take effect for a user they bind; root can read the file regardless.
    test::runWithFilePermissions([&] {
        TMemIniFile mem(file);
        EXPECT_FALSE(mem.SectionExists(QStringLiteral("S")));
        EXPECT_EQ(mem.ReadString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("def")),
                  QStringLiteral("def"));
        // The change is accepted in memory; the refusal comes with UpdateFile, where the file
        // would be touched.
        mem.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
        try {
            mem.UpdateFile();
            ADD_FAILURE() << "the save must refuse to replace an unreadable file";
        } catch (const EIniFileError& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
        TIniFile direct(file);
        EXPECT_THROW(direct.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2")), EIniFileError);
        EXPECT_EQ(direct.ReadString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("def")),
                  QStringLiteral("def"));
    });
    const QStringList log = ui.errorLogLines();
    // Two objects, `mem` and `direct`, each met the unreadable file several times but may log it
    // only once.
    ASSERT_EQ(log.size(), 2) << "one line for each object, not for each read: " << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].contains(file));
    // The file must be readable again before its bytes can be compared.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nA=1\r\n"));
}

TEST_F(IniFileTest, SavesInPlaceWhereOnlyTheFileIsWritable)
{
    const QString sub = path(QStringLiteral("nurdatei"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString file = sub + QStringLiteral("/admin.ini");
    writeBytes(file, "[S]\r\nA=1\r\n");
    // In a folder with mode 0500 no new file can be created, neither a temporary copy to rename
    // nor a lock file. The save has to write into the existing file itself.
    ASSERT_EQ(::chmod(QFile::encodeName(sub).constData(), 0500), 0);
    test::runWithFilePermissions([&] {
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
        TMemIniFile mem(file);
        mem.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("3"));
        mem.UpdateFile();
    });
    // Restores write access so that the temporary folder can be removed after the test.
    ASSERT_EQ(::chmod(QFile::encodeName(sub).constData(), 0700), 0);
    EXPECT_EQ(readBytes(file), QByteArray("[S]\r\nA=2\r\nB=3\r\n"));
}

TEST_F(IniFileTest, FailedWriteNamesTheFile)
{
    const QString file = path(QStringLiteral("fehlt/ordner/x.ini"));
    // Creating the object for a path in a missing folder succeeds; the error comes with the first
    // write.
    TIniFile ini(file);
    try {
        ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"));
        FAIL() << "no exception";
    } catch (const EIniFileError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(file));
    }

    // A folder where the lock file goes can never become the lock: the write fails at once
    // naming it, and the file stays as it was.
    const QString locked = path(QStringLiteral("gesperrt.ini"));
    writeBytes(locked, "[S]\r\nA=1\r\n");
    ASSERT_TRUE(QDir().mkpath(locked + QStringLiteral(".lock")));
    TIniFile blocked(locked);
    try {
        blocked.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
        FAIL() << "no exception";
    } catch (const EIniFileError& e) {
        // arg() replaces both occurrences of %1, so the same path names the file and, with its
        // suffix, the lock.
        EXPECT_EQ(e.message(), QStringLiteral("In %1 kann nicht geschrieben werden: \"%1.lock\" ist ein Ordner.").arg(locked));
    }
    EXPECT_EQ(readBytes(locked), QByteArray("[S]\r\nA=1\r\n"));
}

TEST_F(IniFileTest, StringsReplaceTheWholeContent)
{
    const QString file = path(QStringLiteral("s.ini"));
    writeBytes(file, "[Alt]\nA=1\n");
    TMemIniFile ini(file);
    EXPECT_EQ(ini.GetStrings(), (QStringList{QStringLiteral("[Alt]"), QStringLiteral("A=1")}));
    // The new lines replace the old ones entirely, but the file keeps its style: LF line ends and
    // no mark. "B = 2" is stored as given, blanks included, and still reads as 2.
    ini.SetStrings({QStringLiteral("[Neu]"), QStringLiteral("B = 2")});
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Alt")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("neu"), QStringLiteral("b"), 0), 2);
    ini.UpdateFile();
    EXPECT_EQ(readBytes(file), QByteArray("[Neu]\nB = 2\n"));
}

TEST_F(IniFileTest, UrlShortcuts)
{
    const QString file = path(QStringLiteral("Seite.url"));
    // Unlike the other writes here, a shortcut replaces the whole file, so the old line disappears
    // and the defaults for new files apply.
    writeBytes(file, "alter Inhalt ohne Abschnitt\n");
    EXPECT_TRUE(WriteUrlShortcut(file, QStringLiteral("https://example.org/a?b=c")));
    EXPECT_EQ(readBytes(file), QByteArray("\xEF\xBB\xBF[InternetShortcut]\r\nURL=https://example.org/a?b=c\r\n"));
    // The name is passed without its suffix, and the file with ".url" is found.
    EXPECT_EQ(ReadUrlShortcut(path(QStringLiteral("Seite"))), QStringLiteral("https://example.org/a?b=c"));
    EXPECT_EQ(ReadUrlShortcut(path(QStringLiteral("fehlt.url"))), QString());
    // These functions report failure through their result: false for a write into a missing
    // folder, and an empty string for a missing shortcut.
    EXPECT_FALSE(WriteUrlShortcut(path(QStringLiteral("kein/ordner.url")), QStringLiteral("https://x")));
    // A refused address leaves the old shortcut as it was.
    const QByteArray before = readBytes(file);
    // The line break makes the address an invalid value. It has to be refused before the existing
    // file is emptied or replaced.
    EXPECT_FALSE(WriteUrlShortcut(file, QStringLiteral("https://x\nzweite Zeile")));
    EXPECT_EQ(readBytes(file), before);
}

}  // namespace
}  // namespace zv
