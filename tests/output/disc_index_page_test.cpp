#include <gtest/gtest.h>

#include <QFile>

#include "archive/cached_documents.h"
#include "foundation/exceptions.h"
#include "foundation/ui_seams.h"
#include "output/disc/disc_index_page.h"
#include "output/disc/disc_names.h"
#include "tests/output/disc_support.h"

namespace zv {
namespace {

class DiscIndexPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(disc.ready()); }

    QString templateFile() const { return disc.place.config.CommonFilesPath + QStringLiteral("sendcd.html"); }

    test::DiscPlace disc;
    test::CachedDocExpander expander;
};

// The loop is found by markers in any case with blanks around them and repeated per document;
// the resource texts are filled outside the loop only; the document's values and its name on
// the disc are escaped; an Internet shortcut gives its web address, but only an http or https
// one; the byte-order mark and the line ends of the template are kept.
TEST_F(DiscIndexPageTest, LoopRepeatedPerDocumentWithEscapedValues)
{
    disc.addDocument(1, QStringLiteral("Haus"), QStringLiteral("Rechnung.pdf"), "%PDF", QStringLiteral("Miete <März> & \"Strom\""));
    disc.addDocument(2, QString(), QStringLiteral("Seite.url"), "[InternetShortcut]\r\nURL=https://example.org/?a=1&b=2\r\n");
    disc.addDocument(3, QString(), QStringLiteral("Skript.url"), "[InternetShortcut]\r\nURL=javascript:alert(1)\r\n");
    disc.addDocument(4, QString(), QStringLiteral("{x}.pdf"), "%PDF", QStringLiteral("{shellexecute:rm}"));
    disc.writeTemplate("\xEF\xBB\xBF<title>{resstr:rsDocManagement} {RESSTR:rsdfcname}</title>\r\n"
                       "<ul>\r\n"
                       "  {BeginLoop}  \r\n"
                       "<li>{cacheddoc:name} {resstr:rsdfcName}: {FileNameOnCD} {filenameoncd}</li>\r\n"
                       "\t{EndLOOP}\r\n"
                       "</ul>\r\n");
    TDiscIndexPage page;
    ASSERT_TRUE(page.Prepare());
    EXPECT_TRUE(page.Exists());
    TCachedDocuments& docs = disc.documents();
    const QStringList names = {"Haus\\Rechnung.pdf", "Seite.url", "Skript.url", "x.pdf"};
    for (int i = 0; i < docs.Count(); ++i)
        page.AddEntry(*docs.Get(i), names.at(i));
    EXPECT_EQ(MacroCachedDocument(), nullptr);
    EXPECT_EQ(page.Lines(),
              (QStringList{"<title>Dokumentenmanagement Name</title>", "<ul>",
                           "<li>Miete &lt;März&gt; &amp; &quot;Strom&quot; {resstr:rsdfcName}: Haus\\Rechnung.pdf Haus\\Rechnung.pdf</li>",
                           "<li>Seite.url {resstr:rsdfcName}: https://example.org/?a=1&amp;b=2 https://example.org/?a=1&amp;b=2</li>",
                           "<li>Skript.url {resstr:rsdfcName}: Skript.url Skript.url</li>",
                           "<li>&#123;shellexecute:rm&#125; {resstr:rsdfcName}: x.pdf x.pdf</li>", "</ul>"}));

    const QString pageFile = disc.place.dir.filePath(QStringLiteral("index.html"));
    page.Save(pageFile);
    EXPECT_FALSE(page.Exists());
    QFile file(pageFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<title>Dokumentenmanagement Name</title>\r\n<ul>\r\n<li>Miete &lt;M\xC3\xA4rz&gt;"));
    EXPECT_TRUE(bytes.endsWith("</ul>\r\n"));
}

// A page in Windows-1252 (its template plain ASCII) keeps the characters it cannot hold as
// character references: a name with "Ł" or an emoji is not turned into "?".
TEST_F(DiscIndexPageTest, AnsiPageKeepsOtherCharactersAsReferences)
{
    disc.addDocument(1, QString(), QStringLiteral("Brief.pdf"), "%PDF", QStringLiteral("Łódź März \U0001F600?"));
    disc.writeTemplate("{BeginLoop}\n<li>{cacheddoc:name}</li>\n{EndLoop}\n");
    TDiscIndexPage page;
    ASSERT_TRUE(page.Prepare());
    page.AddEntry(*disc.documents().Get(0), QStringLiteral("Brief.pdf"));
    const QString pageFile = disc.place.dir.filePath(QStringLiteral("index.html"));
    page.Save(pageFile);
    QFile file(pageFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("<li>&#321;\xF3" "d&#378; M\xE4rz &#128512;?</li>\n"));
}

// A template that cannot be prepared is reported as "Dokumentenindex", CR and the failure, and
// leaves no page; a template without a loop is warned about first.
TEST_F(DiscIndexPageTest, TemplateFailuresAreReported)
{
    struct Case {
        const char* title;
        const char* text;  // null: no template
        QStringList dialogs;
    };
    const QString path = templateFile();
    const std::vector<Case> cases = {
        {"no template", nullptr, {"Dokumentenindex\rDie Datei \"" + path + "\" wurde nicht gefunden."}},
        {"end before begin", "<p>\n{endloop}\n{beginloop}\nx {FileNameOnCD}\n{endloop}\n",
         {"Dokumentenindex\r{EndLoop} ohne {BeginLoop}"}},
        {"no loop", "<p>{resstr:rsdfcName}</p>\n", {path + " ohne {BeginLoop}", "Dokumentenindex\r" + path + " ohne {BeginLoop}"}},
        {"loop without end", "<p>\n{BeginLoop}\nx\n", {"Dokumentenindex\r{BeginLoop} ohne {EndLoop}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(path);
        if (c.text)
            disc.writeTemplate(c.text);
        const size_t before = disc.place.ui.dialogs().size();
        for (qsizetype i = 0; i < c.dialogs.size(); ++i)
            disc.place.ui.answer(mrOk);
        TDiscIndexPage page;
        EXPECT_FALSE(page.Prepare());
        EXPECT_FALSE(page.Exists());
        QStringList shown;
        for (size_t i = before; i < disc.place.ui.dialogs().size(); ++i)
            shown << disc.place.ui.dialogs().at(i).text;
        EXPECT_EQ(shown, c.dialogs);
    }
}

// A "{Doc:" token in the loop is warned about with Cancel, Ignore and Help: Ignore keeps the
// line, Cancel stops with the user's cancel and leaves no page.
TEST_F(DiscIndexPageTest, DocTokenWarning)
{
    disc.writeTemplate("<ul>\n{beginloop}\n<li>{Doc:Name}</li>\n{endloop}\n</ul>\n");
    disc.place.ui.answer(mrIgnore);
    TDiscIndexPage page;
    ASSERT_TRUE(page.Prepare());
    const TaskDialogRequest& warning = disc.place.ui.dialogs().back();
    EXPECT_EQ(warning.text, QStringLiteral("Die Variable \"{Doc:FieldName}\" ist hier nicht erlaubt."));
    EXPECT_EQ(warning.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(warning.defaultButton, TMsgDlgBtn::mbCancel);
    EXPECT_EQ(warning.helpContext, 23005);
    EXPECT_EQ(page.Lines(), (QStringList{"<ul>", "</ul>"}));

    disc.place.ui.answer(mrCancel);
    TDiscIndexPage cancelled;
    EXPECT_THROW(cancelled.Prepare(), EUserCancel);
    EXPECT_FALSE(cancelled.Exists());
}

// The language's template is taken when it exists, else the plain one.
TEST_F(DiscIndexPageTest, TemplateFileName)
{
    const QString folder = disc.place.config.CommonFilesPath;
    EXPECT_EQ(GetIndexTemplateFileName(), folder + QStringLiteral("sendcd.html"));
    QFile localised(folder + QStringLiteral("sendcd_DEU.html"));
    ASSERT_TRUE(localised.open(QIODevice::WriteOnly));
    localised.close();
    EXPECT_EQ(GetIndexTemplateFileName(), folder + QStringLiteral("sendcd_DEU.html"));
}

// The three entries come first, their files in the work folder; "autorun.inf" opens the page
// and names the icon, in CR LF lines.
TEST_F(DiscIndexPageTest, ThreeEntries)
{
    QFile icon(disc.place.config.CommonFilesPath + QStringLiteral("sendcd.ico"));
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly));
    icon.write("ICON");
    icon.close();
    TDiscNames names;
    int steps = 0;
    TDiscIndexFiles files;
    CreateIndexEntries(names, files, [&] { ++steps; });
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(names.Lines(), (QStringList{"Zevara-Index.html=" + files.page, "CD.ico=" + files.icon,
                                          "autorun.inf=" + files.autorun}));
    EXPECT_EQ(test::bytesOf(files.autorun), QByteArray("[autorun]\r\nOPEN=explorer .\\Zevara-Index.html\r\nICON=CD.ico\r\n"));
    EXPECT_EQ(test::bytesOf(files.icon), QByteArray("ICON"));
    EXPECT_FALSE(QFile::exists(files.page));
    EXPECT_EQ(disc.temporaryFiles(), (QStringList{"~sendcdindex.ico", "~sendcdindex.inf"}));
    files.Remove();
    EXPECT_TRUE(disc.temporaryFiles().isEmpty());
}

}  // namespace
}  // namespace zv
