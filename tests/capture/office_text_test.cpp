// Units: package_text, epub_text, office_text, xls_text, office_program (the office, package and
// e-book kinds of the text extraction)

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <zip.h>

#include "capture/text/file_converter.h"
#include "capture/text/office_program.h"
#include "capture/text/package_text.h"
#include "database/module_hooks.h"
#include "forms/app_exec.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "tests/capture/office_test_files.h"
#include "tests/capture/text_support.h"
#include "tests/support/error_message.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

const QString kNotConverted = QStringLiteral(" konnte zur Indexierung nicht in Textdatei konvertiert werden");
const QString kWordText = QStringLiteral("vom Bueroprogramm");

// What the stand-in for the office program writes: its text, a file that cannot be read, or
// nothing (as when the program cannot open the source).
enum class TOfficeOutput { Text, Unreadable, Nothing };

class OfficeTextTest : public test::TextTest {
protected:
    // Puts a recording stand-in for the office program first on the search path. It writes each
    // call's arguments to its record (in one piece, as calls may come at once), runs `before`,
    // and then writes its output where it was told to, named as the program names it (the
    // source's name with the kind of the filter).
    void fakeOffice(const QByteArray& before = {}, TOfficeOutput output = TOfficeOutput::Text)
    {
        const QByteArray written =
            output == TOfficeOutput::Text         ? "printf '" + kWordText.toUtf8() + "' > \"$out/${name%.*}.$kind\"\n"
            : output == TOfficeOutput::Unreadable ? QByteArray("ln -s \"$out/fehlt\" \"$out/${name%.*}.$kind\"\n")
                                                  : QByteArray();
        makeScript(QStringLiteral("soffice"),
                   "call='--'\n"
                   "for a in \"$@\"; do call=\"$call\n$a\"; done\n"
                   "printf '%s\\n' \"$call\" >> '" + record().toUtf8() + "'\n"
                   "out=''; profile=''; last=''; kind=''\n"
                   "while [ $# -gt 0 ]; do\n"
                   "  case \"$1\" in\n"
                   "    --outdir) shift; out=\"$1\";;\n"
                   "    --convert-to) shift; kind=\"${1%%:*}\";;\n"
                   "    -env:UserInstallation=file://*) profile=\"${1#-env:UserInstallation=file://}\";;\n"
                   "  esac\n"
                   "  last=\"$1\"; shift\n"
                   "done\n"
                   "name=$(basename \"$last\")\n" +
                       before + written);
    }
    QString record() const { return path(QStringLiteral("aufrufe.txt")); }
    // The calls of the stand-in, each its arguments.
    QList<QStringList> calls() const
    {
        QList<QStringList> result;
        for (const QString& line : QString::fromUtf8(test::readBytes(record())).split(u'\n', Qt::SkipEmptyParts)) {
            if (line == QLatin1String("--"))
                result.append(QStringList());
            else if (!result.isEmpty())
                result.last() << line;
        }
        return result;
    }
    // The files and folders of the work folder that a conversion may not leave: everything but
    // the kept profiles, and any lock among them.
    QStringList leftovers() const { return workLeftovers(); }

    test::ScopedEnv searchPath{"PATH", programFolder() + u':' + qEnvironmentVariable("PATH")};
};

// Every kind gives its text: the packages, the e-book and the WordPerfect file as written by
// the test, the Word, RTF and Excel files as LibreOffice wrote them (a ligature of the DOCX is
// read as its letters), with nothing logged and nothing left in the work folder. The progress
// window moves by the routine's steps: three of 100 for the parsers and the RTF reader, two and
// one for the e-book, and for a workbook of two sheets 50, 200 div 2 for each, 50 and then 400.
TEST_F(OfficeTextTest, EveryKindGivesItsText)
{
    const test::ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const std::vector<int> threeSteps{100, 200, 300, 400};
    const QHash<QString, std::vector<int>> progress{
        {"epub", threeSteps}, {"wpd", threeSteps}, {"doc", threeSteps}, {"rtf", threeSteps},
        {"xls", {100, 150, 250, 350, 400, 400}}};
    for (const QString& extension : test::officeSampleExtensions()) {
        SCOPED_TRACE(extension.toStdString());
        const QString file = path(QStringLiteral("Proben/probe.") + extension);
        test::writeOfficeSample(file);
        auto window = CreateProgressWindow(QString(), QString(), 500, false, true);
        auto conv = converter(file, window.get());
        EXPECT_TRUE(conv->Execute(true, false));
        EXPECT_EQ(conv->DocumentText().toStdString(), test::officeSampleText(extension).toStdString());
        EXPECT_EQ(ui.progressWindows().back()->positions, progress.value(extension, {100}));
    }
    EXPECT_EQ(ui.errorLogLines(), QStringList());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// The RTF route by FtiRtfMode and size: the word processor first for files of at least that
// many bytes, never with 1, always with 2, never without FtiOleToTxt; when its text cannot be
// read the program's own RTF reader reads the file.
TEST_F(OfficeTextTest, RtfRouteBySizeAndMode)
{
    const QString rtfText = QStringLiteral("Hallo RTF\r\n");
    const struct {
        qsizetype bytes;
        int mode;
        bool oleToTxt;
        TOfficeOutput output;  // of the word processor
        bool wordAsked;
        QString text;
    } cases[] = {
        {999999, 1000000, true, TOfficeOutput::Text, false, rtfText},
        {1000000, 1000000, true, TOfficeOutput::Text, true, kWordText},
        {1000000, 1, true, TOfficeOutput::Text, false, rtfText},
        {40, 2, true, TOfficeOutput::Text, true, kWordText},
        {1000000, 2, false, TOfficeOutput::Text, false, rtfText},
        {40, 2, true, TOfficeOutput::Unreadable, true, rtfText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, mode " << c.mode);
        fakeOffice({}, c.output);
        QFile::remove(record());
        config.FtiRtfMode = c.mode;
        config.FtiOleToTxt = c.oleToTxt;
        QByteArray rtf = "{\\rtf1\\ansi Hallo RTF{\\*\\zvfuell ";
        rtf += QByteArray(c.bytes - rtf.size() - 2, 'x') + "}}";
        ASSERT_EQ(rtf.size(), c.bytes);
        const QString file = makeFile(QStringLiteral("brief.rtf"), rtf);
        auto conv = converter(file);
        EXPECT_TRUE(conv->Execute(true, false));
        EXPECT_EQ(conv->DocumentText(), c.text);
        EXPECT_EQ(calls().size(), c.wordAsked ? 1 : 0);
        if (c.wordAsked) {
            // Headless, with a profile of its own below the work folder, into a folder of its own.
            const QStringList arguments = calls().value(0);
            EXPECT_EQ(arguments.mid(0, 2), (QStringList{"--headless", "--norestore"}));
            EXPECT_EQ(arguments.value(2), QStringLiteral("-env:UserInstallation=file://") + work() +
                                              QStringLiteral("LibreOffice/0/"));
            EXPECT_EQ(arguments.mid(3, 2), (QStringList{"--convert-to", "txt:Text (encoded):UTF8"}));
            EXPECT_EQ(arguments.value(5), QStringLiteral("--outdir"));
            EXPECT_TRUE(arguments.value(6).startsWith(work() + u'~')) << arguments.value(6).toStdString();
            EXPECT_EQ(arguments.value(7), file);
        }
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
    }
    EXPECT_EQ(ui.errorLogLines(), QStringList());
}

// A Word file antiword refuses, and a workbook the table reader cannot open or decipher (a
// password protects it), go to the word processor and the spreadsheet program; without
// FtiOleToTxt they are not read.
TEST_F(OfficeTextTest, RefusedFilesGoToTheOfficeProgram)
{
    // The sample workbook marked as protected: the first record after the start of its workbook
    // part made the record that announces a password.
    const QString sample = path(QStringLiteral("Proben/offen.xls"));
    test::writeOfficeSample(sample);
    QByteArray protectedWorkbook = test::readBytes(sample);
    const qsizetype workbookStart = protectedWorkbook.indexOf(QByteArray::fromHex("0908100000060500"));
    ASSERT_GE(workbookStart, 0);
    protectedWorkbook[workbookStart + 20] = '\x2F';
    protectedWorkbook[workbookStart + 21] = '\x00';
    // Only now the stand-in takes the office program's place.
    fakeOffice();
    const QByteArray noDocument = "Das ist kein Dokument eines Bueroprogramms.";
    const struct {
        const char* file;
        QByteArray bytes;
        const char* filter;
        QString logLine;  // of the parser's failure
    } cases[] = {
        {"alt.doc", noDocument, "txt:Text (encoded):UTF8",
         QStringLiteral("Exception in TFileConverter.ConvertDoc2Txt, File=")},
        {"alt.xls", noDocument, "csv:Text - txt - csv (StarCalc):9,34,76", QString()},
        {"geschuetzt.xls", protectedWorkbook, "csv:Text - txt - csv (StarCalc):9,34,76", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = makeFile(QLatin1String(c.file), c.bytes);
        const QStringList expectedLog = c.logLine.isEmpty() ? QStringList() : QStringList{c.logLine + file};
        for (const bool oleToTxt : {true, false}) {
            config.FtiOleToTxt = oleToTxt;
            QFile::remove(record());
            QFile::remove(ui.errorLogFileName());
            auto conv = converter(file);
            EXPECT_EQ(conv->Execute(true, false), oleToTxt);
            EXPECT_EQ(conv->DocumentText(), oleToTxt ? kWordText : QString());
            EXPECT_EQ(ui.errorLogLines(), oleToTxt ? expectedLog : expectedLog + QStringList{file + kNotConverted});
            ASSERT_EQ(calls().size(), oleToTxt ? 1 : 0);
            if (oleToTxt) {
                EXPECT_EQ(calls().at(0).value(4), QLatin1String(c.filter));
            }
        }
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// An office program that writes no text (it could not open the file) raises, which leaves the
// conversion: after antiword's failure for a Word file, for a workbook, and for an RTF file that
// goes to the word processor first, without the program's own RTF reader.
TEST_F(OfficeTextTest, OfficeProgramThatWritesNothingRaises)
{
    fakeOffice({}, TOfficeOutput::Nothing);
    config.FtiRtfMode = 2;
    const struct {
        const char* file;
        QStringList logLines;
    } cases[] = {
        {"alt.doc", {QStringLiteral("Exception in TFileConverter.ConvertDoc2Txt, File=")}},
        {"alt.xls", {}},
        {"brief.rtf", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile::remove(ui.errorLogFileName());
        QFile::remove(record());
        const QString file = makeFile(QLatin1String(c.file), "{\\rtf1\\ansi Hallo RTF}");
        auto conv = converter(file);
        try {
            conv->Execute(true, false);
            ADD_FAILURE() << "no EOfficeProgram";
        } catch (const EOfficeProgram& error) {
            EXPECT_EQ(error.message(), file + QStringLiteral(": Das Programm \"soffice\" konnte die Datei nicht öffnen "
                                                             "oder nicht als Text speichern."));
        }
        QStringList expectedLog;
        for (const QString& line : c.logLines)
            expectedLog << line + file;
        EXPECT_EQ(ui.errorLogLines(), expectedLog);
        EXPECT_EQ(calls().size(), 1);
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A profile that cannot be made (the profiles' folder is a file) writes one log line naming the
// folder; the route gives false, so an RTF file is read by the program's own reader.
TEST_F(OfficeTextTest, NoProfileIsLogged)
{
    fakeOffice();
    makeFile(QStringLiteral("Arbeit/LibreOffice"), "kein Ordner");
    config.FtiRtfMode = 2;
    const QString file = makeFile(QStringLiteral("brief.rtf"), "{\\rtf1\\ansi Hallo RTF}");
    auto conv = converter(file);
    EXPECT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(conv->DocumentText(), QStringLiteral("Hallo RTF\r\n"));
    EXPECT_EQ(ui.errorLogLines(), QStringList{file + QStringLiteral(": Für das Programm \"soffice\" kann kein Profil in \"") +
                                              work() + QStringLiteral("LibreOffice/\" angelegt werden.")});
    EXPECT_TRUE(calls().isEmpty());
}

// The profile keeps documents from loading linked content: the setting joins the settings the
// office program keeps there, once, whatever they hold.
TEST_F(OfficeTextTest, ProfileBlocksLinkedContent)
{
    fakeOffice();
    const QByteArray setting = "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop "
                               "oor:name=\"BlockUntrustedRefererLinks\" oor:op=\"fuse\"><value>true</value></prop></item>";
    const QByteArray kept = "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" "
                            "oor:op=\"fuse\"><value>false</value></prop></item>";
    const QString settings = work() + QStringLiteral("LibreOffice/0/user/registrymodifications.xcu");
    makeFile(QStringLiteral("Arbeit/LibreOffice/0/user/registrymodifications.xcu"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\">\n" +
                 kept + "\n</oor:items>\n");
    config.FtiRtfMode = 2;
    const QString file = makeFile(QStringLiteral("brief.rtf"), "{\\rtf1\\ansi Hallo RTF}");
    for (int run = 0; run < 2; ++run) {
        auto conv = converter(file);
        EXPECT_TRUE(conv->Execute(true, false));
        const QByteArray written = test::readBytes(settings);
        EXPECT_EQ(written.count(setting), 1) << written.constData();
        EXPECT_TRUE(written.contains(kept));
        EXPECT_TRUE(written.endsWith("</oor:items>\n"));
    }
    // A new profile gets a settings file of its own.
    QFile::remove(settings);
    auto conv = converter(file);
    EXPECT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(test::readBytes(settings).count(setting), 1);
}

// The WordPerfect and e-book files that cannot be read log the routine's line and give false;
// neither has a second route.
TEST_F(OfficeTextTest, UnreadableWordPerfectAndEbookLogAndGiveFalse)
{
    fakeOffice();
    const struct {
        const char* file;
        QByteArray bytes;
        const char* routine;
    } cases[] = {
        {"kaputt.wpd", "kein WordPerfect", "ConvertWordPerfect2Txt"},
        {"kaputt.epub", "kein ZIP", "ConvertEPubToTxt"},
        {"ohne-paketdokument.epub", {}, "ConvertEPubToTxt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QFile::remove(ui.errorLogFileName());
        const QString file = path(QLatin1String(c.file));
        if (c.bytes.isEmpty())
            test::writePackage(file, {{"mimetype", "application/epub+zip"}, {"OEBPS/kapitel.xhtml", "<p>Text</p>"}});
        else
            makeFile(QLatin1String(c.file), c.bytes);
        auto conv = converter(file);
        EXPECT_FALSE(conv->Execute(true, false));
        EXPECT_EQ(conv->DocumentText(), QString());
        EXPECT_EQ(ui.errorLogLines(), (QStringList{QStringLiteral("Exception in TFileConverter.") +
                                                       QLatin1String(c.routine) + QStringLiteral(", File=") + file,
                                                   file + kNotConverted}));
    }
    EXPECT_TRUE(calls().isEmpty());
}

// A package that is no ZIP archive, or whose part cannot be read, raises the message that names
// the file and the package kind (OpenDocument files too say Office Open XML), with the reader's
// message in brackets on the next line.
TEST_F(OfficeTextTest, PackageThatCannotBeReadRaises)
{
    const QString docx = makeFile(QStringLiteral("kein-zip.docx"), "Das ist kein ZIP-Archiv, nur Text.");
    const QString odt = makeFile(QStringLiteral("kein-zip.odt"), "PK\x03\x04 abgeschnitten");
    const QString xps = path(QStringLiteral("verschluesselt.xps"));
    test::writePackage(xps, {{"Documents/1/Pages/1.fpage", "<FixedPage/>"}});
    {
        // An enciphered page cannot be read without its password.
        int error = 0;
        zip_t* zip = zip_open(QFile::encodeName(xps).constData(), 0, &error);
        ASSERT_NE(zip, nullptr);
        ASSERT_EQ(zip_file_set_encryption(zip, 0, ZIP_EM_AES_256, "geheim"), 0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    const struct {
        QString file;
        const char* kind;
        QString reason;
    } cases[] = {
        {docx, "Office Open XML", QStringLiteral("Das Paket konnte nicht gelesen werden: Not a zip archive")},
        {odt, "Office Open XML", QStringLiteral("Das Paket konnte nicht gelesen werden: Not a zip archive")},
        {xps, "XPS",
         QStringLiteral("Der Eintrag \"Documents/1/Pages/1.fpage\" konnte nicht gelesen werden: No password provided")},
    };
    for (const auto& c : cases) {
        auto conv = converter(c.file);
        EXPECT_EQ(test::errorOf([&] { conv->Execute(true, false); }),
                  u'"' + c.file + QStringLiteral("\" ist keine gültige ") + QLatin1String(c.kind) +
                      QStringLiteral("-Datei.\r\n(") + c.reason + u')');
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// What a conversion reads from its packages counts against the bound of what it unpacks: the
// part that would pass it is not read, and the bound is logged once.
TEST_F(OfficeTextTest, PackageBytesCountAgainstTheConversionsBound)
{
    const QByteArray part = "<w:t>" + QByteArray(50, 'a') + "</w:t>";
    const QString docx = path(QStringLiteral("gross.docx"));
    test::writePackage(docx, {{"eins.xml", part}, {"zwei.xml", part}, {"drei.xml", part}});
    auto conv = converter(docx);
    conv->Setup.MaxUnpackedBytes = 2 * part.size() + 10;
    EXPECT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(conv->DocumentText(), (QString(50, u'a') + QStringLiteral("\r\n")).repeated(2));
    EXPECT_EQ(ui.errorLogLines(), QStringList{QStringLiteral("%1: Mehr als 1 MB entpackt, die übrigen Anlagen "
                                                             "werden nicht gelesen.")
                                                  .arg(docx)});
}

// In developer mode the package's entries are listed: in a message on the main thread, in the
// info log on a worker thread, which shows nothing.
TEST_F(OfficeTextTest, DeveloperModeListsThePackagesEntries)
{
    const bool wasActive = DevActive;
    DevActive = true;
    QStringList infoLines;
    const TInfoLogLineHook previous = InstallInfoLogLineHook([&infoLines](const QString& line) { infoLines << line; });
    const QString docx = path(QStringLiteral("liste.docx"));
    test::writePackage(docx, {{"word/document.xml", "<w:t>Text</w:t>"}, {"word/media/bild.png", "PNG"}});
    const QString expected =
        QStringLiteral("libzip %1\nword/document.xml\nword/media/bild.png").arg(QLatin1String(zip_libzip_version()));

    ui.answer(mrOk);
    auto conv = converter(docx);
    EXPECT_TRUE(conv->Execute(true, false));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, expected);
    EXPECT_TRUE(infoLines.isEmpty());

    std::thread worker([&] {
        TFileConverter onWorker(docx, nullptr, &config);
        EXPECT_TRUE(onWorker.Execute(true, false));
    });
    worker.join();
    EXPECT_EQ(ui.dialogs().size(), 1u) << "a worker shows nothing";
    EXPECT_EQ(infoLines, QStringList{expected});
    InstallInfoLogLineHook(previous);
    DevActive = wasActive;
}

// An office program that does not end within the bound is ended with one log line; its route
// fails (an RTF file is then read by the program's own reader), and neither its folder, nor the
// temporary files it made, nor the lock it left in its profile stays behind. The profile itself
// is kept.
TEST_F(OfficeTextTest, OfficeProgramThatHangsIsEnded)
{
    const QString temporary = path(QStringLiteral("tmpdir.txt"));
    fakeOffice("mkdir -p \"$profile\"; : > \"${profile}.lock\"\n"
               "mkdir \"$TMPDIR/lu1.tmp\"; : > \"$TMPDIR/lu1.tmp/lu2.tmp\"; printf '%s' \"$TMPDIR\" > '" +
               temporary.toUtf8() + "'\nsleep 600\n");
    config.FtiRtfMode = 2;
    const QString file = makeFile(QStringLiteral("haengt.rtf"), "{\\rtf1\\ansi Hallo RTF}");
    auto conv = converter(file);
    conv->Setup.OfficeTimeoutMs = 1000;
    EXPECT_TRUE(conv->Execute(true, false));
    EXPECT_EQ(conv->DocumentText(), QStringLiteral("Hallo RTF\r\n"));
    EXPECT_EQ(ui.errorLogLines(),
              QStringList{file + QStringLiteral(": Das Programm \"soffice\" wurde nach 1 Sekunden beendet.")});
    EXPECT_TRUE(QFileInfo(work() + QStringLiteral("LibreOffice/0")).isDir());
    const QString programTemporary = QString::fromUtf8(test::readBytes(temporary));
    EXPECT_TRUE(programTemporary.startsWith(work() + u'~')) << programTemporary.toStdString();
    EXPECT_FALSE(QFileInfo::exists(programTemporary));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// Without an office program on the search path its routes raise the runner's error, which

// The file read back is the one named after the source with the filter's kind: files the
// program writes beside it (the pictures of an HTML page) do not count, and files under other
// names only give false with one log line naming the file expected.
TEST_F(OfficeTextTest, TheFileNamedAfterTheSourceIsRead)
{
    const struct {
        const char* label;
        QByteArray before;
        TOfficeOutput output;
        bool converted;
    } cases[] = {
        {"with a picture beside it", "printf 'Bild' > \"$out/${name%.*}_html_1.png\"\n", TOfficeOutput::Text, true},
        {"under another name only", "printf 'Text' > \"$out/anders.txt\"\n", TOfficeOutput::Nothing, false},
    };
    const QString file = makeFile(QStringLiteral("brief.v1.rtf"), "{\\rtf1\\ansi Hallo RTF}");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(ui.errorLogFileName());
        fakeOffice(c.before, c.output);
        QString text;
        EXPECT_EQ(ConvertByOfficeProgram(file, kOfficeTextFilter, work(), 30000, text), c.converted);
        EXPECT_EQ(text, c.converted ? kWordText : QString());
        EXPECT_EQ(ui.errorLogLines(),
                  c.converted ? QStringList()
                              : QStringList{file + QStringLiteral(": Das Programm \"soffice\" hat die Datei "
                                                                  "\"brief.v1.txt\" nicht geschrieben.")});
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}
// leaves the conversion; nothing is left behind.
TEST_F(OfficeTextTest, MissingOfficeProgramRaises)
{
    const test::ScopedEnv emptyPath("PATH", path(QStringLiteral("leer")));
    for (const char* name : {"alt.doc", "alt.xls", "gross.rtf"}) {
        SCOPED_TRACE(name);
        config.FtiRtfMode = 2;
        auto conv = converter(makeFile(QLatin1String(name), "{\\rtf1 kein Dokument}"));
        EXPECT_THROW(conv->Execute(true, false), EAppExecWinExec);
    }
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// Conversions side by side on two threads each have a profile of their own; a later one takes
// the first free profile again.
TEST_F(OfficeTextTest, ConversionsSideBySideUseProfilesOfTheirOwn)
{
    const QString go = path(QStringLiteral("weiter"));
    fakeOffice("while [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.05; done\n");
    TConfiguration settings;
    settings.FtiRtfMode = 2;
    const QString first = makeFile(QStringLiteral("eins.rtf"), "{\\rtf1 eins}");
    const QString second = makeFile(QStringLiteral("zwei.rtf"), "{\\rtf1 zwei}");
    QString texts[2];
    const auto convert = [&settings](const QString& file, QString& text) {
        TFileConverter conv(file, nullptr, &settings);
        conv.Execute(true, false);
        text = conv.DocumentText();
    };
    std::thread one(convert, first, std::ref(texts[0]));
    std::thread two(convert, second, std::ref(texts[1]));
    // Both wait in the office program until told to go on.
    QDeadlineTimer deadline(60000);
    while (calls().size() < 2 && !deadline.hasExpired())
        QThread::msleep(20);
    makeFile(QStringLiteral("weiter"), "");
    one.join();
    two.join();
    ASSERT_EQ(calls().size(), 2);
    const QString profile = QStringLiteral("-env:UserInstallation=file://") + work() + QStringLiteral("LibreOffice/%1/");
    QStringList used{calls().at(0).value(2), calls().at(1).value(2)};
    used.sort();
    EXPECT_EQ(used, QStringList({profile.arg(0), profile.arg(1)}));
    EXPECT_EQ(texts[0], kWordText);
    EXPECT_EQ(texts[1], kWordText);

    convert(first, texts[0]);
    EXPECT_EQ(calls().value(2).value(2), profile.arg(0));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// A server that counts the connections made to it and closes each at once.
class TCountingServer {
public:
    TCountingServer()
    {
        std::promise<quint16> listening;
        m_port = 0;
        m_thread = std::thread([this, &listening] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            listening.set_value(server.serverPort());
            while (!m_stop) {
                if (server.waitForNewConnection(50)) {
                    ++m_connections;
                    delete server.nextPendingConnection();
                }
            }
        });
        m_port = listening.get_future().get();
    }
    ~TCountingServer()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    int connections() const { return m_connections; }

private:
    quint16 m_port;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// The installed LibreOffice reads what the parsers refuse: a ".doc" that is an RTF file, a
// ".doc" that is a web page linking a picture on a server (which is not fetched), and an ".xls"
// that is a tab-separated text (read as one column of lines); the umlauts of both encodings are
// kept (LibreOffice writes UTF-8), and the lines end as those of the other routes.
TEST_F(OfficeTextTest, LibreOfficeReadsWhatTheParsersRefuse)
{
    const TCountingServer server;
    const QString doc = makeFile(QStringLiteral("bestellung.doc"),
                                 "{\\rtf1\\ansi\\ansicpg1252 Bestellung Nr. 815\\par Gr\\'fc\\'dfe und Lieferung frei Haus\\par}");
    const QString page = makeFile(QStringLiteral("seite.doc"), "<html><body><p>Mit Bild <img src=\"http://127.0.0.1:" +
                                                                  QByteArray::number(server.port()) +
                                                                  "/bild.png\"></p></body></html>");
    // The text in the Windows code page, as the program's other texts of that kind.
    const QString xls = makeFile(QStringLiteral("liste.xls"), "Artikel\tMenge\nSchrauben M\xFCller\t100\n");
    const struct {
        QString file;
        QString text;
    } cases[] = {
        {doc, QStringLiteral("Bestellung Nr. 815\r\nGrüße und Lieferung frei Haus\r\n")},
        {page, QStringLiteral("Mit Bild \r\n")},
        {xls, QStringLiteral("\"Artikel\tMenge\"\r\n\"Schrauben Müller\t100\"\r\n")},
    };
    for (const auto& c : cases) {
        auto conv = converter(c.file);
        EXPECT_TRUE(conv->Execute(true, false));
        EXPECT_EQ(conv->DocumentText(), c.text);
    }
    EXPECT_EQ(server.connections(), 0);
    const QString parserFailed = QStringLiteral("Exception in TFileConverter.ConvertDoc2Txt, File=");
    EXPECT_EQ(ui.errorLogLines(), (QStringList{parserFailed + doc, parserFailed + page}));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u' ').toStdString();
}

// The glyph runs of an XPS page lose only the characters up to the blank at their ends: a run
// of a no-break or an ideographic space is kept, a control character goes.
TEST(XpsPageText, TrimsTheCharactersUpToTheBlank)
{
    const struct {
        QString page;
        QString text;
    } cases[] = {
        {QStringLiteral("<Glyphs UnicodeString=\"\u00A0\"/><Glyphs UnicodeString=\"\u3000\"/>"),
         QStringLiteral("\u00A0 \u3000 ")},
        {QStringLiteral("<Glyphs UnicodeString=\"\t Summe\u0001\r\n\"/>"), QStringLiteral("Summe ")},
        {QStringLiteral("<Glyphs UnicodeString=\"\u0001\u001F \"/><Glyphs UnicodeString=\"\u2003Text\u2003\"/>"),
         QStringLiteral("\u2003Text\u2003 ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XpsPageText(c.page), c.text) << c.page.toStdString();
}

// The settings of the office routes change the text: a text extracted ahead under other ones
// does not serve.
TEST(OfficeTextSettings, ChangeTheText)
{
    const TConfiguration base;
    TConfiguration noOffice;
    noOffice.FtiOleToTxt = false;
    TConfiguration rtfMode;
    rtfMode.FtiRtfMode = 2;
    EXPECT_TRUE(SameTextSettings(base, TConfiguration()));
    EXPECT_FALSE(SameTextSettings(base, noOffice));
    EXPECT_FALSE(SameTextSettings(base, rtfMode));
}

}  // namespace
}  // namespace zv
