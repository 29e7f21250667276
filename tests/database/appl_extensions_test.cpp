// Units: file_extensions (lists, conditions, filters), doc_type_commands (letters, programs).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "database/doc_type_commands.h"
#include "database/file_extensions.h"

namespace zv {
namespace {

TEST(ApplExtensions, StoredFormAndLists)
{
    // The stored form is lower case and has no dots at all: a dot inside the text goes as well as
    // a leading one, so "tar.gz" becomes "targz".
    EXPECT_EQ(NormalizeFileExt(QStringLiteral(".PDF")), "pdf");
    EXPECT_EQ(NormalizeFileExt(QStringLiteral("tar.gz")), "targz");
    // Takes off one dot at most, so of two leading dots the second stays. Unlike NormalizeFileExt
    // it leaves the rest of the text as it is.
    EXPECT_EQ(StripLeadingDot(QStringLiteral("..doc")), ".doc");
    // Dots only separate here. The empty pieces before the first and after the last dot are
    // dropped, so "." gives an empty list, while a text without dots is a list of one.
    EXPECT_EQ(SplitExtensionList(QStringLiteral(".pdf.doc.")), (QStringList{"pdf", "doc"}));
    EXPECT_EQ(SplitExtensionList(QStringLiteral("pdf")), (QStringList{"pdf"}));
    EXPECT_TRUE(SplitExtensionList(QStringLiteral(".")).isEmpty());
}

// Extensions come from outside file names: they are bound, one marker per item.
TEST(ApplExtensions, ConditionBindsEveryExtension)
{
    QVariantList values;
    // One extension gives "=", several give IN with markers numbered from 1. The quote stays
    // single in the bound value, because it never becomes part of the SQL text.
    EXPECT_EQ(FileExtCondition({QStringLiteral("p'df")}, values), "WHERE fileext=:parFileExt1");
    EXPECT_EQ(values, (QVariantList{"p'df"}));
    // Emptied so that the comparison below sees the values of the second call alone.
    values.clear();
    EXPECT_EQ(FileExtCondition({QStringLiteral("pdf"), QStringLiteral("x') OR 1=1 --")}, values),
              "WHERE fileext IN (:parFileExt1,:parFileExt2)");
    EXPECT_EQ(values, (QVariantList{"pdf", "x') OR 1=1 --"}));
}

TEST(ApplExtensions, DialogFilters)
{
    const QList<TDlgExtension> word{{QStringLiteral("doc"), QStringLiteral("Word")}};
    const QString name = QStringLiteral("Word-Dokument");
    // With true, each entry is "label (*.ext)|*.ext" and the entries are joined by "|". With
    // false, the bare masks are joined by ";" and the labels are left out.
    EXPECT_EQ(BuildApplExtList(name, QStringLiteral("docx"), word, true),
              "Word-Dokument (*.docx)|*.docx|Word (*.doc)|*.doc");
    EXPECT_EQ(BuildApplExtList(name, QStringLiteral("docx"), word, false), "*.docx;*.doc");
    // Without main extension the first additional one leads, without separator.
    EXPECT_EQ(BuildApplExtList(name, {}, word, true), "Word (*.doc)|*.doc");
    EXPECT_EQ(BuildApplExtList(name, {}, word, false), "*.doc");
    // The type's name alone makes no entry; without any extension the filter is empty.
    EXPECT_EQ(BuildApplExtList(name, {}, {}, true), "");
    EXPECT_EQ(BuildDlgFilter(UnknownExtDisplayName(QStringLiteral("abc")), QStringLiteral("abc")),
              "ABC-Datei (*.abc)|*.abc");
    EXPECT_EQ(AllFilesDlgFilter(), "Alle Dateien (*.*)|*.*");
}

TEST(ApplExtensions, DottedListAndNameFilter)
{
    // The list starts as the closing dot, and each new item adds its text and another dot: ".",
    // ".pdf.", ".pdf.doc.". The second "pdf" is skipped, but "do" is added although "doc" contains
    // it, so whole items are compared.
    QString list = QStringLiteral(".");
    for (const char* ext : {"pdf", "doc", "pdf", "do"})
        AppendExtToDottedList(list, QLatin1String(ext));
    EXPECT_EQ(list, ".pdf.doc.do.");
    // The names stand in the text as literals here, so a quote must be doubled. Duplicates are
    // kept, unlike in the dotted list.
    EXPECT_EQ(ApplNameFilterText({QStringLiteral("PDF"), QStringLiteral("O'Brien"), QStringLiteral("PDF")}),
              "(applname='PDF') OR (applname='O''Brien') OR (applname='PDF')");
    EXPECT_EQ(ApplNameFilterText({}), "");
}

TEST(ApplCommands, VisibleLettersInOrder)
{
    // The flags stand for N, O, P and L in this order; each one that is true adds its letter.
    EXPECT_EQ(VisibleCmdLetters(true, true, true, false), "NOP");
    EXPECT_EQ(VisibleCmdLetters(false, true, false, true), "OL");
    EXPECT_EQ(VisibleCmdLetters(false, false, false, false), "");
}

// Gives the tests two program files that exist on disk and one path that does not, since the
// choice of a program depends on which files are there.
class ApplProgramFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        existing = dir.filePath(QStringLiteral("viewer"));
        // Opening for writing creates the file; it stays empty, as its existence is what counts.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        associated = dir.filePath(QStringLiteral("assoc"));
        QFile assocFile(associated);
        ASSERT_TRUE(assocFile.open(QIODevice::WriteOnly));
        missing = dir.filePath(QStringLiteral("missing"));
    }
    // The program registered for a file: "assoc" for .pdf and .htm, a missing file for .doc.
    QString lookup(const QString& fileName) const
    {
        // Every question is noted, so that a test can check which files were asked for. This is
        // why the list is mutable.
        asked << fileName;
        if (fileName.endsWith(QLatin1String(".pdf")) || fileName.endsWith(QLatin1String(".htm")))
            return associated;
        if (fileName.endsWith(QLatin1String(".doc")))
            return missing;
        return {};
    }

    QTemporaryDir dir;
    QString existing, associated, missing;
    mutable QStringList asked;
};

TEST_F(ApplProgramFiles, FirstExistingProgram)
{
    EXPECT_EQ(FirstExistingProgramOf(missing + u',' + existing), existing);
    EXPECT_EQ(FirstExistingProgramOf(u'"' + missing + QStringLiteral("\",\"") + existing + u'"'), existing);
    // A single program comes back even when it is missing, but a list without an existing program
    // gives an empty text. A caller that needs a real file must therefore check a single result
    // itself.
    EXPECT_EQ(FirstExistingProgramOf(missing), missing);
    EXPECT_EQ(FirstExistingProgramOf(missing + u',' + missing), "");
    EXPECT_EQ(FirstExistingProgramOf(QString()), "");
}

TEST_F(ApplProgramFiles, ProgramFallbackChain)
{
    // Passes the fixture's lookup as callback, so the results don't depend on the programs
    // installed on the machine.
    const auto resolve = [this](const TApplExeRequest& r) {
        return ResolveApplExe(r, [this](const QString& f) { return lookup(f); });
    };
    TApplExeRequest r;
    r.docType = dctFile;
    r.cmdType = QStringLiteral("C");
    r.fileExt = QStringLiteral("pdf");
    r.applExe = missing + u',' + existing;
    EXPECT_EQ(resolve(r), existing);
    // A single missing program falls back to the program of the type's extension.
    r.applExe = missing;
    EXPECT_EQ(resolve(r), associated);
    // A "D" command of the current document's type asks for the document's file first.
    r.cmdType = QStringLiteral("d");
    r.typeOfCurrentDoc = true;
    r.currentDocFile = QStringLiteral("/docs/a.pdf");
    r.applExe = existing;
    // Drops the questions of the two earlier calls, so that the next check covers this one alone.
    asked.clear();
    EXPECT_EQ(resolve(r), associated);
    EXPECT_EQ(asked, (QStringList{"/docs/a.pdf"}));
    // ... and takes the command's program when the registered one does not exist.
    r.currentDocFile = QStringLiteral("/docs/a.doc");
    EXPECT_EQ(resolve(r), existing);
    // A web address without usable program gets the program for ".htm".
    r = {};
    r.docType = dctUrl;
    r.applExe = missing;
    EXPECT_EQ(resolve(r), associated);
    r.docType = dctUnknown;
    // With an unknown type the missing path is not handed back either; the result is empty.
    EXPECT_EQ(resolve(r), "");
    r.docType = dctNote;
    EXPECT_FALSE(resolve(r).isEmpty());
}

}  // namespace
}  // namespace zv
