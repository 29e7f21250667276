// Unit: import_item (the file pipeline of import items, on every engine)

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "capture/import/import_item.h"
#include "database/application/appl_database.h"
#include "database/doc_file_attributes.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "tests/capture/import_support.h"

namespace zv {
namespace {

using test::Engine;
using test::ImportPlace;

// The text with "$Q" for the place's source folder, "$A" for its document folder and "$W" for
// the work folder.
QString placed(ImportPlace& p, const QString& text)
{
    // The replacements run one after another on the same copy, so a text may mix markers. "$Q"
    // gets a path without a trailing slash, while the other two folders end in one, which
    // chopped(1) takes off; "$A/Brief.pdf" thus becomes the document folder plus "Brief.pdf" with
    // a single slash between them.
    QString result = text;
    return result.replace(QLatin1String("$Q"), p.place.dir.filePath(QStringLiteral("Quelle")))
        .replace(QLatin1String("$A"), p.documentFolder().chopped(1))
        .replace(QLatin1String("$W"), p.workFolder().chopped(1));
}

// The duplicate question about the file ("$Q", "$A" placed later).
QString duplicateQuestion(const char* file)
{
    // The counts are fixed at one active and no archived document or version, so the text matches
    // only while exactly one active document is the duplicate. The file is put in as it stands, so
    // "$Q/Kopie.pdf" keeps its marker until the expected dialogs go through placed().
    return QStringLiteral(
        "Das Dokument \"%1\" ist bereits im Archiv enthalten (1 aktive, 0 archivierte und 0 "
        "Versionen).\r\nMöchten Sie das Dokument trotzdem importieren?")
        .arg(QLatin1String(file));
}

// The warning names the file without its folder, so a case that expects it has to call its first
// JBIG2 file "Scan.pdf".
const QString kJBig2Warning
    = QStringLiteral("Die Datei \"Scan.pdf\" enthält JBIG2-komprimierte Bilder (Scans).\r\nDas "
                     "JBIG2-Komprimierungsverfahren ist "
                     "für die Dokumentenarchivierung ungeeignet.\r\n\r\nMöchten Sie trotzdem fortfahren?");

// A document of the bytes already in the archive, imported from "Quelle/Original.pdf".
void importOriginal(ImportPlace& p, const QByteArray& bytes)
{
    // With iomNever for both modes the preparation raises neither an import dialog nor a duplicate
    // question. A failed ASSERT leaves only this helper, not the case that called it.
    ASSERT_EQ(p.importFile(p.sourceFile(QStringLiteral("Original.pdf"), bytes), iomNever, iomNever), 1);
}

// A capture that finds a state, a category and a document number.
class FoundValues : public IAutoCapture {
public:
    // Each of the three values meets the other sources differently in the precedence case: state
    // is overridden by a default and a given value, docno by a default alone, and category by
    // nothing.
    void CaptDefault(QStringList& values) override
    {
        values << QStringLiteral("state=Erfasst") << QStringLiteral("category=Rechnung")
               << QStringLiteral("docno=K-1");
    }
};

// One row of the table. The run itself is the same for each row; what differs is the preparation,
// the two modes and the expectations, so a new edge case normally needs only a new row. `stored`
// must stay empty when the run leaves no document, because it is checked against the last one, and
// `check` may be empty.
struct PipelineCase {
    const char* label;
    // Prepares the place and queues the items.
    std::function<void(ImportPlace&)> arrange;
    // The two modes go to Execute in this order and share a type, so swapping them compiles. For
    // duplicates iomNever tests nothing, iomItem asks, and iomAlways skips without asking.
    TImpOptionMode dialogMode;
    TImpOptionMode duplicateMode;
    // Kept apart from newDocuments so that the number Execute reports is checked against what the
    // archive really holds afterwards.
    int imported; // Execute's result
    int newDocuments; // documents made by the run
    // Columns of the newest document ("$Q", "$A", "$W" placed).
    std::vector<std::pair<const char*, QString>> stored;
    // Texts of the message dialogs of the run, in order ("$Q" placed).
    QStringList dialogs;
    // Further checks.
    std::function<void(ImportPlace&)> check;
};

// A capture that cannot compute its values.
class FailingCapture : public IAutoCapture {
public:
    // Throws before adding a value, so a document made in spite of it carries nothing from the
    // capture.
    void CaptDefault(QStringList&) override { throw EZeError(QStringLiteral("Erfassung gescheitert")); }
};

// The engine is the test parameter, so the whole table runs once per engine, each row with its own
// ImportPlace.
class PipelineCases : public ::testing::TestWithParam<Engine> { };

// The edge cases of the file pipeline: presence, duplicates, JBIG2, the macro run points, the
// field values and their precedence, the file operation and its failure.
TEST_P(PipelineCases, Cases)
{
    // A fixed time in the past cannot be mistaken for the time of the run, so a createdate equal
    // to it must come from the file. It has no fraction of a second that a database column could
    // drop.
    const QDateTime fileTime(QDate(2020, 1, 2), QTime(10, 30));
    // A duplicate of an archived document dropped as "Kopie.pdf" from the source kind, after
    // `before`, with the answer to the duplicate question (mrNone: none asked).
    const auto dropDuplicate
        = [](TImpSource source, int answer = mrNone, std::function<void(ImportPlace&)> before = {}) {
              // Captured by value, because the returned function is called from the loop below,
              // long after dropDuplicate's own parameters are gone.
              return [=](ImportPlace& p) {
                  // The original goes in before `before` runs, so settings changed there, such as
                  // the silent importer or the test by file name, affect only the copy. Both files
                  // hold "doppelt", which makes them duplicates by content under different names.
                  importOriginal(p, "doppelt");
                  if (before)
                      before(p);
                  p.importer->AddFile(p.sourceFile(QStringLiteral("Kopie.pdf"), "doppelt"), source, nullptr);
                  // Without a question nothing is queued; such rows expect an empty dialog list,
                  // so an unexpected question shows up there.
                  if (answer != mrNone)
                      p.place.ui.answer(answer);
              };
          };
    // A text file dropped with the document type "PDF" given, with the answer to the question
    // whether ".txt" is to be registered for it.
    const auto dropTextAsPdf = [](int answer) {
        // The same drop serves three answers: Ignore keeps "PDF" for this import only, Yes also
        // registers "txt" for it, and No falls back to "Text", the type of the extension.
        return [answer](ImportPlace& p) {
            const QStringList given { QStringLiteral("applname=PDF") };
            p.importer->AddFile(p.sourceFile(QStringLiteral("Liste.txt")), ipsFilePaste, &given);
            p.place.ui.answer(answer);
        };
    };
    // A file of the profile "Eingang" whose after-post macro, before the file operation, puts a
    // file where the document's file is to go; `replace` answers whether to replace it.
    const auto fileInTheWay = [](int replace) {
        // The macro has to run before the file operation, otherwise the target would still be free
        // and the copy would succeed. The leading token brings that about and must keep its
        // spelling, "operartion" included.
        return [replace](ImportPlace& p) {
            p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"))
                .SetMacroAfterPost(QStringLiteral("{executebeforefileoperartion}{Ziel belegen}"));
            p.importer->AddFile(
                p.sourceFile(QStringLiteral("Eingang/Brief.pdf"), "Brief"), ipsFilePaste, nullptr);
            // The answers are queued in the order of the dialogs: first the question about
            // replacing the file, then the message that the copy failed. Both rows that use this
            // expect the two dialogs, whether the first answer is mrCancel or mrNo.
            p.place.ui.answer(replace); // replace the file that is in the way?
            p.place.ui.answer(mrCancel); // could not be copied: give up
        };
    };
    // Shared by both rows, since either answer to the first question leads on to the second
    // message. The order matters, as the lists are compared as a whole.
    const QStringList fileInTheWayDialogs {
        "Die Datei \"$A/Brief.pdf\" ist bereits vorhanden. Soll sie ersetzt werden?",
        "\"$Q/Eingang/Brief.pdf\" konnte nicht kopiert/verschoben werden. Schließen Sie bitte die Datei, "
        "falls sie noch geöffnet ist."
    };
    // Compares contents rather than mere existence: the source must still hold "Brief" and the
    // target "belegt", so neither a half-done move nor a silent overwrite would pass.
    const auto fileInTheWayKept = [](ImportPlace& p) {
        EXPECT_EQ(test::bytesOf(placed(p, QStringLiteral("$Q/Eingang/Brief.pdf"))), QByteArray("Brief"));
        EXPECT_EQ(test::bytesOf(placed(p, QStringLiteral("$A/Brief.pdf"))), QByteArray("belegt"));
    };
    // A file of the profile "Eingang", whose capture fails, queued from the source kind.
    const auto failingCapture = [](TImpSource source, bool silent) {
        // Of the combinations used, only a dropped file with a speaking importer shows the
        // message; a silent importer, the directory watch and the folder search each import
        // without one.
        return [=](ImportPlace& p) {
            // acrInternal gives the profile a capture to run; the factory installed next then
            // decides which object does the work, so the internal capture itself is not what is
            // tested.
            p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"))
                .SetAutoCaptureRecs({ acrInternal });
            InstallAutoCaptureFactory(
                [](const TAutoCaptureRequest&) { return std::make_unique<FailingCapture>(); });
            p.importer->SetSilent(silent);
            p.importer->AddFile(p.sourceFile(QStringLiteral("Eingang/Beleg.pdf")), source, nullptr);
            // The condition mirrors the expected behaviour: mrOk is queued only where the message
            // is expected. The other rows queue no answer and expect no dialog.
            if (source == ipsFilePaste && !silent)
                p.place.ui.answer(mrOk);
        };
    };
    // A file of the profile "Eingang" with macros after appending and before posting, shown in the
    // dialog, which records the macros run so far and answers `answer`.
    const auto appendAndPostMacros = [](int answer) {
        // The place is taken by reference inside the dialog callback, which works because Execute
        // runs in the same loop pass that owns the place.
        return [answer](ImportPlace& p) {
            TImportProfile& profile
                = p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"));
            profile.SetMacroAfterAppend(QStringLiteral("nach Anfügen"));
            profile.SetMacroBeforePost(QStringLiteral("vor Speichern"));
            // The macros are joined at the moment the dialog is open. "Dialog nach: nach Anfügen"
            // therefore proves that the first macro had already run and the second had not, which
            // the final macro list alone could not show.
            p.dialog.whileOpen = [&p](TImportDialogRequest&) {
                p.infoLines << QStringLiteral("Dialog nach: ") + p.macros.join(QStringLiteral(", "));
            };
            // Answer 1 counts as OK and leads to the macro before posting; answer 7 leaves the
            // dialog without OK, so only the first macro has run and nothing is imported.
            p.dialog.answers = { answer };
            p.importer->AddFile(p.sourceFile(QStringLiteral("Eingang/a.pdf")), ipsFilePaste, nullptr);
        };
    };
    // The extension appears without its dot, "txt" for "Liste.txt", and the type is the one given
    // by dropTextAsPdf, so the text fits only that helper.
    const QString registerQuestion = QStringLiteral(
        "Dem Dokumenttyp \"PDF\" sind keine Dateien mit der Endung \"txt\" zugeordnet. Soll der "
        "Dateityp \"txt\" jetzt für \"PDF\" registriert werden?");
    // The rows hold functions, not prepared places, so building the table touches neither files
    // nor databases. Lambdas that capture by reference use locals of this test body, which outlive
    // the loop below.
    const PipelineCase cases[] = {
        { "dropped file: shown, copied, named after the file, dated by the file, history with its hash",
            [&](ImportPlace& p) {
                QFile file(p.sourceFile(QStringLiteral("Rechnung.pdf"), "eins"));
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // Qt sets the time only on an open file, hence the open call before it. ReadWrite
                // leaves the content "eins" in place, which the hash check needs.
                ASSERT_TRUE(file.setFileTime(fileTime, QFileDevice::FileModificationTime));
                // The companion file differs from the document by one dot, "eins." against "eins",
                // so the check can tell that each was copied to its own target.
                p.sourceFile(QStringLiteral("Rechnung.pdf.zefti"), "eins.");
                p.place.config.FtiDeleteZeftiFile = false; // the indexing would use it up
                p.importer->AddFile(file.fileName(), ipsFilePaste, nullptr);
            },
            iomItem, iomItem, 1, 1,
            { { "name", "Rechnung" }, { "applname", "PDF" }, { "filename", "$A/Rechnung.pdf" } }, {},
            [&](ImportPlace& p) {
                const int doc = p.documents().last();
                // An ASSERT, because the following lines index the first entry and would read past
                // the end of an empty list.
                ASSERT_EQ(p.dialog.shown.size(), 1u);
                EXPECT_EQ(p.dialog.shown[0].source, ipsFilePaste);
                EXPECT_EQ(p.dialog.shown[0].offered, ifoCopy);
                EXPECT_EQ(p.dialog.shown[0].name, QStringLiteral("Rechnung"));
                EXPECT_EQ(p.storedDate(doc, QStringLiteral("createdate")), fileTime);
                EXPECT_TRUE(QFileInfo::exists(placed(p, QStringLiteral("$Q/Rechnung.pdf"))));
                EXPECT_EQ(test::bytesOf(placed(p, QStringLiteral("$A/Rechnung.pdf"))), QByteArray("eins"));
                // The companion travels with the document and takes its full new name, extension
                // included, plus ".zefti".
                EXPECT_EQ(
                    test::bytesOf(placed(p, QStringLiteral("$A/Rechnung.pdf.zefti"))), QByteArray("eins."));
                EXPECT_TRUE(p.events.contains(
                    placed(p, QStringLiteral("OnDocumentFileMoved($Q/Rechnung.pdf, $A/Rechnung.pdf, 1, 2)"))))
                    << p.events.join(u'\n').toStdString();
                // The history line ends with the MD5 of the content directly after the last bar,
                // so the expected entry is the placed text with the hash of "eins" appended.
                EXPECT_TRUE(p.history(doc).contains(
                    placed(p, QStringLiteral("9|Datei importiert von: $Q/Rechnung.pdf|"))
                    + test::md5Hex("eins")))
                    << p.history(doc).join(u'\n').toStdString();
            } },
        { "file deleted before the run: nothing, no message",
            [](ImportPlace& p) {
                // The file exists while it is queued and disappears only afterwards, so the run
                // itself has to notice its absence. No answer is queued, and the empty dialog list
                // proves that no message came.
                const QString file = p.sourceFile(QStringLiteral("weg.pdf"));
                p.importer->AddFile(file, ipsFilePaste, nullptr);
                QFile::remove(file);
            },
            iomItem, iomItem, 0, 0, {}, {}, {} },
        { "dropped duplicate answered No", dropDuplicate(ipsFilePaste, mrNo), iomNever, iomItem, 0, 0, {},
            { duplicateQuestion("$Q/Kopie.pdf") }, {} },
        { "duplicate from an import folder answered Yes, imported without dialog with the import sound",
            dropDuplicate(ipsAutoImpDir, mrYes,
                [](ImportPlace& p) {
                    p.place.config.ImpSoundFile = p.sourceFile(QStringLiteral("klang.wav"));
                    // The player is replaced by one that only records the file name, so the test
                    // needs no sound device and can check which file was to be played.
                    InstallImportSoundPlayer(
                        [&p](const QString& file) { p.infoLines << QStringLiteral("Klang ") + file; });
                }),
            iomNever, iomItem, 1, 1, { { "filename", "$A/Kopie.pdf" } },
            { duplicateQuestion("$Q/Kopie.pdf") },
            [](ImportPlace& p) {
                EXPECT_TRUE(p.infoLines.contains(placed(p, QStringLiteral("Klang $Q/klang.wav"))));
            } },
        { "duplicate from the directory watch: skipped without a question, one info line",
            dropDuplicate(ipsDirWatch), iomNever, iomItem, 0, 0, {}, {},
            [](ImportPlace& p) {
                // The filter keeps every info line that mentions the copy, and comparing the whole
                // list proves that there is exactly one.
                EXPECT_EQ(p.infoLines.filter(QStringLiteral("Kopie.pdf")),
                    QStringList {
                        placed(p, QStringLiteral("Bereits im Archiv, nicht importiert: $Q/Kopie.pdf")) });
            } },
        { "duplicate in a run that skips duplicates", dropDuplicate(ipsFilePaste), iomNever, iomAlways, 0, 0,
            {}, {}, {} },
        { "duplicate in a run that tests nothing", dropDuplicate(ipsFilePaste), iomNever, iomNever, 1, 1, {},
            {}, {} },
        { "silent importer skips a duplicate",
            dropDuplicate(ipsFilePaste, mrNone, [](ImportPlace& p) { p.importer->SetSilent(true); }),
            iomNever, iomItem, 0, 0, {}, {}, {} },
        { "duplicate test by file name: the same content under another name is imported",
            dropDuplicate(ipsFilePaste, mrNone,
                [](ImportPlace& p) { p.place.config.ImpFindDuplicateByFileName = true; }),
            iomNever, iomItem, 1, 1, { { "filename", "$A/Kopie.pdf" } }, {}, {} },
        { "duplicate test by file name: the archive's own file dropped again is asked about",
            [](ImportPlace& p) {
                // Imported first and then dropped from its place in the archive, so that the name
                // the item carries is the one stored with the document; under the test by name
                // this is the match that is asked about.
                importOriginal(p, "doppelt");
                p.place.config.ImpFindDuplicateByFileName = true;
                p.importer->AddFile(
                    p.documentFolder() + QStringLiteral("Original.pdf"), ipsFilePaste, nullptr);
                p.place.ui.answer(mrNo);
            },
            iomNever, iomItem, 0, 0, {}, { duplicateQuestion("$A/Original.pdf") }, {} },
        { "a mail of another content with the same Message-ID: the question says so",
            [](ImportPlace& p) {
                // The column is added to both the active and the archive table before the first
                // mail is imported.
                for (const char* table : { "document", "docarch" })
                    p.archive->Connection().ExecSQL(
                        QStringLiteral("ALTER TABLE %1 ADD mailmsgid VARCHAR(100)")
                            .arg(QLatin1String(table)));
                p.place.config.ReadMsgMail = true;
                // The hook reports the same Message-ID for whatever file is read, while the two
                // contents differ ("erste Fassung", "zweite Fassung"). The match can therefore
                // come only from the Message-ID, and the question must carry the extra first line.
                DocFileHooks().ReadMailFileProperties = [](const QString&) {
                    return QStringList { QStringLiteral("Message-ID=<4711@firma.de>") };
                };
                ASSERT_EQ(p.importFile(
                              p.sourceFile(QStringLiteral("Gruss.eml"), "erste Fassung"), iomNever, iomNever),
                    1);
                // Writes the ID straight into the stored document, so the case does not depend on
                // the import filling this column. Without a WHERE it hits every row, which suits
                // an archive holding just this mail.
                p.archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET mailmsgid=:parMsgID"),
                    { QStringLiteral("<4711@firma.de>") });
                p.importer->AddFile(
                    p.sourceFile(QStringLiteral("Antwort.eml"), "zweite Fassung"), ipsFilePaste, nullptr);
                p.place.ui.answer(mrNo);
            },
            iomNever, iomItem, 0, 0, {},
            { QStringLiteral("Mail mit derselben Message-ID.\r\n") + duplicateQuestion("$Q/Antwort.eml") },
            {} },
        { "No to all: the second duplicate is skipped without a question",
            [](ImportPlace& p) {
                importOriginal(p, "doppelt");
                // Two copies of the same content are queued but only one answer. If the second
                // copy were asked about as well, a second dialog would break the expected list.
                p.importer->AddFile(
                    p.sourceFile(QStringLiteral("Kopie.pdf"), "doppelt"), ipsFilePaste, nullptr);
                p.importer->AddFile(
                    p.sourceFile(QStringLiteral("Kopie2.pdf"), "doppelt"), ipsFilePaste, nullptr);
                p.place.ui.answer(mrNoToAll);
            },
            iomNever, iomItem, 0, 0, {}, { duplicateQuestion("$Q/Kopie.pdf") },
            [](ImportPlace& p) {
                EXPECT_TRUE(p.place.ui.dialogs().back().buttons.contains(TMsgDlgBtn::mbNoToAll));
                // The answer is kept as the importer's mode: iomAlways is the value with which a
                // run skips duplicates without asking.
                EXPECT_EQ(p.importer->OnlyNewFilesMode(), iomAlways);
            } },
        { "JBIG2 PDF answered No",
            [](ImportPlace& p) {
                // Answers yes for any name, so the files need no real JBIG2 content.
                DocFileHooks().PdfApi.ContainsJBig2Image = [](const QString&) { return true; };
                p.importer->AddFile(p.sourceFile(QStringLiteral("Scan.pdf")), ipsFilePaste, nullptr);
                p.place.ui.answer(mrNo);
            },
            iomNever, iomItem, 0, 0, {}, { kJBig2Warning }, {} },
        { "JBIG2 warning switched off: the next JBIG2 PDF is imported without a question",
            [](ImportPlace& p) {
                DocFileHooks().PdfApi.ContainsJBig2Image = [](const QString&) { return true; };
                // The contents differ, "eins" and "zwei", because equal ones would make the second
                // file a duplicate and bring up a question of its own.
                p.importer->AddFile(p.sourceFile(QStringLiteral("Scan.pdf"), "eins"), ipsFilePaste, nullptr);
                p.importer->AddFile(p.sourceFile(QStringLiteral("Scan2.pdf"), "zwei"), ipsFilePaste, nullptr);
                // The second argument stands for switching the warning off. One answer has to do
                // for two files, and both must be imported with a single dialog.
                p.place.ui.answer(mrYes, true);
            },
            iomNever, iomItem, 2, 2, {}, { kJBig2Warning }, {} },
        { "abort token in capitals among other text",
            [](ImportPlace& p) {
                // The token stands in capitals between other words, so it must be found anywhere
                // in the macro and in any case. The check then shows that the macro was run once
                // with its full text.
                p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"))
                    .SetMacroBeforeAppend(QStringLiteral("vorher {IMPORTABORT} nachher"));
                p.importer->AddFile(p.sourceFile(QStringLiteral("Eingang/a.pdf")), ipsFilePaste, nullptr);
            },
            iomNever, iomItem, 0, 0, {}, {},
            [](ImportPlace& p) {
                EXPECT_EQ(p.macros, QStringList { QStringLiteral("vorher {IMPORTABORT} nachher") });
            } },
        { "precedence: captured < profile defaults < given values, a given empty value wipes, the file names "
          "it",
            [](ImportPlace& p) {
                TImportProfile& profile
                    = p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"));
                profile.SetAutoCaptureRecs({ acrInternal });
                // Traced by field: state goes from "Erfasst" to "Entwurf" to the given empty
                // value; project from "Alpha" to "Beta"; docno from "K-1" to "P-1"; category stays
                // "Rechnung", as only the capture sets it. "keinfeld" has no column.
                profile.DefaultFields() = { QStringLiteral("state=Entwurf"), QStringLiteral("project=Alpha"),
                    QStringLiteral("docno=P-1"), QStringLiteral("keinfeld=x") };
                InstallAutoCaptureFactory([&p](const TAutoCaptureRequest& request) {
                    p.infoLines << QStringLiteral("Erfassung ") + request.fileName;
                    return std::make_unique<FoundValues>();
                });
                // "state=" with nothing after the sign is a value too: it wipes what the capture
                // and the profile put there instead of letting them through.
                const QStringList given { QStringLiteral("state="), QStringLiteral("project=Beta") };
                // The name has two dots, so that the stored name "Beleg.2024" shows that only the
                // last extension is cut off.
                p.importer->AddFile(
                    p.sourceFile(QStringLiteral("Eingang/Beleg.2024.pdf")), ipsFilePaste, &given);
            },
            iomNever, iomItem, 1, 1,
            { { "name", "Beleg.2024" }, { "category", "Rechnung" }, { "docno", "P-1" }, { "project", "Beta" },
                { "state", "" } },
            {},
            [](ImportPlace& p) {
                EXPECT_TRUE(
                    p.infoLines.contains(placed(p, QStringLiteral("Erfassung $Q/Eingang/Beleg.2024.pdf"))));
                EXPECT_FALSE(p.macros.contains(QStringLiteral("x")))
                    << "no default for a column the archive lacks";
                // The current capture document must be gone after the run, or later code would see
                // one belonging to a finished import.
                EXPECT_EQ(CurrAutoCaptureDocument(), nullptr);
            } },
        { "\"<<LEER>>\" stored by A&lle OK clears the field of the next item imported without dialog",
            [](ImportPlace& p) {
                // The default gives state a value to lose; without it an empty field on the second
                // document would prove nothing.
                p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang")).DefaultFields()
                    = { QStringLiteral("state=Entwurf") };
                p.importer->AddFile(
                    p.sourceFile(QStringLiteral("Eingang/a.pdf"), "a"), ipsFilePaste, nullptr);
                p.importer->AddFile(
                    p.sourceFile(QStringLiteral("Eingang/b.pdf"), "b"), ipsFilePaste, nullptr);
                p.dialog.whileOpen = [](TImportDialogRequest& request) {
                    // Written in small letters here, though the label has capitals, so the marker
                    // has to be recognised in either case.
                    request.importer->ModifiedFields() << QStringLiteral("state=<<leer>>");
                };
                // 12 is the result of "A&lle OK": the second file is imported without a dialog of
                // its own, which is why one answer is enough for two documents.
                p.dialog.answers = { 12 };
            },
            iomItem, iomItem, 2, 2, { { "name", "b" }, { "state", "" } }, {},
            [](ImportPlace& p) {
                EXPECT_EQ(p.dialog.shown.size(), 1u);
                // The first document keeps the profile's "Entwurf": the stored marker works on the
                // items that follow, not on the one whose dialog was open.
                EXPECT_EQ(
                    p.stored(p.documents().first(), QStringLiteral("state")), QStringLiteral("Entwurf"));
            } },
        { "the capture fails for a dropped file: its message, and the import goes on",
            failingCapture(ipsFilePaste, false), iomNever, iomItem, 1, 1, { { "name", "Beleg" } },
            { "Erfassung gescheitert" }, {} },
        { "the capture fails for a silent importer: no message", failingCapture(ipsFilePaste, true), iomNever,
            iomItem, 1, 1, { { "name", "Beleg" } }, {}, {} },
        { "the capture fails for the directory watch: no message", failingCapture(ipsDirWatch, false),
            iomNever, iomItem, 1, 1, { { "name", "Beleg" } }, {}, {} },
        { "the capture fails for the folder search: no message", failingCapture(ipsImpPath, false), iomNever,
            iomItem, 1, 1, { { "name", "Beleg" } }, {}, {} },
        { "run points 2 and 3: after appending before the dialog, before posting after its OK",
            appendAndPostMacros(1), iomAlways, iomItem, 1, 1, {}, {},
            [](ImportPlace& p) {
                EXPECT_EQ(p.macros, (QStringList { "nach Anfügen", "vor Speichern" }));
                EXPECT_TRUE(p.infoLines.contains(QStringLiteral("Dialog nach: nach Anfügen")));
            } },
        { "the dialog left without OK: no run point 3", appendAndPostMacros(7), iomAlways, iomItem, 0, 0, {},
            {}, [](ImportPlace& p) { EXPECT_EQ(p.macros, QStringList { QStringLiteral("nach Anfügen") }); } },
        { "a given createdate replaces the file's date",
            [](ImportPlace& p) {
                // The file itself has just been created, so without the given value createdate
                // would be about the current time.
                const QStringList given { QStringLiteral("createdate=2021-03-15 08:15:00") };
                p.importer->AddFile(p.sourceFile(QStringLiteral("alt.pdf")), ipsFilePaste, &given);
            },
            iomNever, iomItem, 1, 1, {}, {},
            [](ImportPlace& p) {
                EXPECT_EQ(p.storedDate(p.documents().last(), QStringLiteral("createdate")),
                    QDateTime(QDate(2021, 3, 15), QTime(8, 15)));
            } },
        { "a value that does not fit its column is logged and the next one is set",
            [](ImportPlace& p) {
                // The value that does not fit comes first on purpose: "weiter" in notes then
                // proves that the failure did not end the assignment of the remaining values.
                const QStringList given { QStringLiteral("filepagecount=viele"),
                    QStringLiteral("notes=weiter") };
                p.importer->AddFile(p.sourceFile(QStringLiteral("zahl.pdf")), ipsFilePaste, &given);
            },
            iomNever, iomItem, 1, 1, { { "notes", "weiter" } }, {},
            [](ImportPlace& p) {
                EXPECT_TRUE(p.place.ui.errorLogLines().contains(
                    QStringLiteral("TCustomImportItem.PostDocument 1: Exception beim Versuch dem Datenfeld "
                                   "\"filepagecount\" den Wert \"viele\" zuzuweisen.")))
                    << p.place.ui.errorLogLines().join(u'\n').toStdString();
            } },
        { "after-post macro asking for it in other letters runs before the file is moved",
            [](ImportPlace& p) {
                TImportProfile& profile
                    = p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"));
                // The profile must move, not copy. Only then does the source vanish, and only then
                // can its presence tell whether the macro ran before or after the file operation.
                profile.SetImpFileMove(ifoMove);
                profile.SetMacroAfterPost(QStringLiteral("{ExecuteBeforeFileOperartion} gebucht"));
                // Setting watchedSource makes the recorded macro end in "[Quelle da]" or "[Quelle
                // weg]", depending on whether this file still exists when the macro runs.
                p.watchedSource = p.sourceFile(QStringLiteral("Eingang/a.pdf"));
                p.importer->AddFile(p.watchedSource, ipsFilePaste, nullptr);
            },
            iomNever, iomItem, 1, 1, { { "filename", "$A/a.pdf" } }, {},
            [](ImportPlace& p) {
                EXPECT_EQ(p.macros,
                    QStringList { QStringLiteral("{ExecuteBeforeFileOperartion} gebucht [Quelle da]") });
                // Confirms that the move took place after all; otherwise "[Quelle da]" would be
                // true at any time and say nothing about the order.
                EXPECT_FALSE(QFileInfo::exists(p.watchedSource));
            } },
        { "after-post macro without the token runs after the file is moved",
            [](ImportPlace& p) {
                TImportProfile& profile
                    = p.addProfile(QStringLiteral("Eingang"), QStringLiteral("Quelle/Eingang"));
                profile.SetImpFileMove(ifoMove);
                profile.SetMacroAfterPost(QStringLiteral("gebucht"));
                p.watchedSource = p.sourceFile(QStringLiteral("Eingang/a.pdf"));
                p.importer->AddFile(p.watchedSource, ipsFilePaste, nullptr);
            },
            iomNever, iomItem, 1, 1, { { "filename", "$A/a.pdf" } }, {},
            [](ImportPlace& p) {
                // The counterpart to the case above: same profile and file, but no token, so the
                // source is already gone when the macro runs.
                EXPECT_EQ(p.macros, QStringList { QStringLiteral("gebucht [Quelle weg]") });
            } },
        { "read-only file on a CD whose profile moves: copied",
            [](ImportPlace& p) {
                p.addProfile(QStringLiteral("CD"), QStringLiteral("Quelle/CD")).SetImpFileMove(ifoMove);
                const QString file = p.sourceFile(QStringLiteral("CD/Plan.pdf"));
                SetFileReadOnly(file, true, false);
                // Pretends that paths containing "/CD/" lie on a CD drive and everything else on a
                // fixed disk, so no real drive is needed. The casts give both branches the type
                // int.
                InstallImportDriveTypeProbe([](const QString& name) {
                    return name.contains(QLatin1String("/CD/")) ? int(DRIVE_CDROM) : int(DRIVE_FIXED);
                });
                p.importer->AddFile(file, ipsFilePaste, nullptr);
            },
            iomNever, iomItem, 1, 1, { { "filename", "$A/Plan.pdf" } }, {},
            [](ImportPlace& p) {
                // The source still being there shows that the move was turned into a copy, while
                // the stored file name shows that the document got its own file.
                EXPECT_TRUE(QFileInfo::exists(placed(p, QStringLiteral("$Q/CD/Plan.pdf"))));
            } },
        { "file in the work folder: moved though the profile copies",
            [](ImportPlace& p) {
                const QString file = p.workFolder() + QStringLiteral("Anhang.pdf");
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("Anhang");
                // Closing writes out the buffered bytes and releases the file before the importer
                // gets it.
                f.close();
                p.importer->AddFile(file, ipsFilePaste, nullptr);
            },
            iomNever, iomItem, 1, 1, { { "filename", "$A/Anhang.pdf" } }, {},
            [](ImportPlace& p) {
                EXPECT_FALSE(QFileInfo::exists(p.workFolder() + QStringLiteral("Anhang.pdf")));
            } },
        { "the copy fails and the user gives up: the record points at the source, which stays",
            fileInTheWay(mrCancel), iomNever, iomItem, 1, 1, { { "filename", "$Q/Eingang/Brief.pdf" } },
            fileInTheWayDialogs, fileInTheWayKept },
        { "the user keeps the file in the way and gives up: the record points at the source, which stays",
            fileInTheWay(mrNo), iomNever, iomItem, 1, 1, { { "filename", "$Q/Eingang/Brief.pdf" } },
            fileInTheWayDialogs, fileInTheWayKept },
        { "named type without the file's extension, Ignore: imported under the named type",
            dropTextAsPdf(mrIgnore), iomNever, iomItem, 1, 1, { { "applname", "PDF" } }, { registerQuestion },
            [](ImportPlace& p) {
                // Ignore applies to this one import: the type must still not know the extension,
                // or the next text file would go to "PDF" without a question.
                EXPECT_EQ(
                    p.place.applDB.ApplicationHasExtension(QStringLiteral("PDF"), QStringLiteral("txt")),
                    extNone);
            } },
        { "named type without the file's extension, Yes: the extension is registered for it",
            dropTextAsPdf(mrYes), iomNever, iomItem, 1, 1, { { "applname", "PDF" } }, { registerQuestion },
            [](ImportPlace& p) {
                EXPECT_NE(
                    p.place.applDB.ApplicationHasExtension(QStringLiteral("PDF"), QStringLiteral("txt")),
                    extNone);
            } },
        { "named type without the file's extension, No: the type of the extension", dropTextAsPdf(mrNo),
            iomNever, iomItem, 1, 1, { { "applname", "Text" } }, { registerQuestion }, {} },
        { "no document type for a dropped file: the message",
            [](ImportPlace& p) {
                // The extension is one that no document type has, so the search for a type by
                // extension must come back empty.
                p.importer->AddFile(p.sourceFile(QStringLiteral("Daten.zvunbekannt")), ipsFilePaste, nullptr);
                p.place.ui.answer(mrOk);
            },
            iomNever, iomItem, 0, 0, {},
            { "\"$Q/Daten.zvunbekannt\" konnte nicht importiert werden.\r\nEs ist kein geeigneter "
              "Dokumenttyp "
              "registriert." },
            {} },
        { "no document type for a file of an import folder: no message",
            [](ImportPlace& p) {
                // The same file as before from a source without a user at hand; no answer is
                // queued, and the empty list shows that no message came.
                p.importer->AddFile(
                    p.sourceFile(QStringLiteral("Daten.zvunbekannt")), ipsAutoImpDir, nullptr);
            },
            iomNever, iomItem, 0, 0, {}, {}, {} },
    };
    for (const PipelineCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A new place for each row keeps archive, settings and queued answers of one case out of
        // the next.
        ImportPlace p(GetParam());
        // A place that is not ready ends the whole test for this engine, as the remaining rows
        // would fail for the same reason.
        ASSERT_TRUE(p.ready());
        c.arrange(p);
        // Counted after arrange, because several rows import an original there. With one original
        // and one imported copy the difference is 2 - 1 = 1, which is what newDocuments means.
        const qsizetype documentsBefore = p.documents().size();
        const size_t dialogsBefore = p.place.ui.dialogs().size();
        EXPECT_EQ(p.importer->Execute(nullptr, c.dialogMode, c.duplicateMode, {}), c.imported);
        const QList<int> documents = p.documents();
        EXPECT_EQ(documents.size() - documentsBefore, c.newDocuments);
        // The last document is looked up only inside the loop, so rows with an empty `stored`
        // never reach into a possibly empty list.
        for (const auto& [column, value] : c.stored)
            EXPECT_EQ(p.stored(documents.last(), QLatin1String(column)), placed(p, value)) << column;
        QStringList dialogs;
        // Starts at the count taken before the run, so dialogs raised during the preparation are
        // left out.
        for (size_t i = dialogsBefore; i < p.place.ui.dialogs().size(); ++i)
            dialogs << p.place.ui.dialogs()[i].text;
        QStringList expected;
        for (const QString& text : c.dialogs)
            expected << placed(p, text);
        // Comparing whole lists checks number, order and wording at once, so a row with no dialogs
        // also proves that the run asked nothing.
        EXPECT_EQ(dialogs, expected);
        // The queue must be empty after every run, including those where items were skipped,
        // aborted or could not be imported.
        EXPECT_EQ(p.importer->ItemCount(), 0);
        if (c.check)
            c.check(p);
    }
}

// The last argument turns the engine into the suffix of the test name, so a failure shows its
// engine. GoogleTest accepts only letters, digits and underscores there, and each suffix must be
// unique.
INSTANTIATE_TEST_SUITE_P(Engines, PipelineCases,
    ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
    [](const auto& info) { return test::engineName(info.param).toStdString(); });

} // namespace
} // namespace zv
