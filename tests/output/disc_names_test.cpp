/*
 * Checks the names that documents get on a disc: folder and file parts from project and source
 * path, the limit of 31 characters, the numbering of equal names and the lines about corrections.
 * TDiscNames remembers the names already taken, so the order of the AddFixed and AddDocument calls
 * decides which entry is numbered. AddDocument returns the name and fills the message only when a
 * correction is to be listed. ShortenPathParts is tested apart from it.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QString>
#include <QStringList>

#include "output/disc/disc_names.h"

namespace zv {
namespace {

struct Doc {
    QString project;
    QString file;
};

struct NamesCase {
    const char* title;
    std::vector<Doc> docs;
    QStringList names;     // the names on the disc, in order
    QStringList messages;  // the correction lines, in order
};

QString repeat(const char* text, int n)
{
    return QString::fromUtf8(text).repeated(n);
}

// The names the documents get, and the correction lines of the message list.
TEST(DiscNamesTest, NamesOnTheDisc)
{
    const QString longFolder = repeat("Abteilung", 4);                      // 36 characters
    // The limit counts the extension, so 27 characters of the base and the 4 of ".pdf" remain of
    // these 43.
    const QString longFile = repeat("Jahresbericht", 3) + ".pdf";           // 39 + 4
    // With the X and ".pdf" the name has exactly 31 characters and passes uncut; in the second
    // copy the counter replaces the X, 26 + 1 + 4 = 31.
    const QString file27 = QStringLiteral("Nebenkostenabrechnung_2025");    // 26 + "X" = 27
    const std::vector<NamesCase> cases = {
        {"an empty project puts the file into the root", {{"", "/daten/Rechnung.pdf"}}, {"Rechnung.pdf"}, {}},
        {"a project of two levels gives a folder and a subfolder",
         {{"Kunden\\Meier", "/daten/Brief.odt"}},
         {"Kunden\\Meier\\Brief.odt"},
         {}},
        {"long folder and file names are cut, the extension kept",
         {{longFolder, "/daten/" + longFile}},
         {longFolder.left(31) + "\\" + longFile.left(27) + ".pdf"},
         {"Dateiname korrigiert: " + longFolder.left(31) + "\\" + longFile.left(27) + ".pdf"}},
        {"every ! disappears", {{"Wichtig!", "/daten/Ach!tung!.pdf"}}, {"Wichtig\\Achtung.pdf"}, {}},
        {"names that agree without case are numbered",
         {{"Haus", "/a/Rechnung.pdf"}, {"Haus", "/b/RECHNUNG.pdf"}, {"Haus", "/c/rechnung.PDF"}, {"Garten", "/d/Rechnung.pdf"}},
         {"Haus\\Rechnung.pdf", "Haus\\RECHNUNG1.pdf", "Haus\\rechnung2.PDF", "Garten\\Rechnung.pdf"},
         {"Dateiname korrigiert: Haus\\RECHNUNG1.pdf", "Dateiname korrigiert: Haus\\rechnung2.PDF"}},
        {"the counter is cut into the base so the name stays within 31",
         {{"", "/a/" + file27 + "X.pdf"}, {"", "/b/" + file27 + "X.pdf"}},
         {file27 + "X.pdf", file27 + "1.pdf"},
         {"Dateiname korrigiert: " + file27 + "1.pdf"}},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A new object for each case, since names taken in one case would cause numbering in the
        // next.
        TDiscNames names;
        QStringList got;
        QStringList messages;
        for (const Doc& doc : c.docs) {
            QString message;
            got << names.AddDocument(doc.project, doc.file, &message);
            if (!message.isEmpty())
                messages << message;
            // Only the part after the last backslash is measured; for a file in the root, section
            // returns the whole name.
            EXPECT_LE(got.last().section(u'\\', -1).size(), 31);
        }
        EXPECT_EQ(got, c.names);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(names.Lines().size(), qsizetype(c.docs.size()));
        EXPECT_TRUE(names.CorrectionCountLine().isEmpty());
    }
}

// The index page's entries come first, so a document of the same name in the root is numbered;
// each line holds the name and the source file.
TEST(DiscNamesTest, FixedEntriesTakeTheirNames)
{
    TDiscNames names;
    names.AddFixed(QStringLiteral("autorun.inf"), QStringLiteral("/tmp/~sendcdindex.inf"));
    // The comparison ignores case, but the document keeps its own spelling and the counter goes
    // before the extension. The message pointer may be null.
    EXPECT_EQ(names.AddDocument(QString(), QStringLiteral("/daten/AUTORUN.INF"), nullptr), QStringLiteral("AUTORUN1.INF"));
    EXPECT_EQ(names.Lines(), (QStringList{"autorun.inf=/tmp/~sendcdindex.inf", "AUTORUN1.INF=/daten/AUTORUN.INF"}));
}

// Thirty corrections are listed by name, the next one with "...", later ones not at all; the
// count line tells them all.
TEST(DiscNamesTest, ManyCorrectionsAreSummed)
{
    TDiscNames names;
    QStringList messages;
    // The first Beleg.pdf keeps its name, the other 33 become Beleg1 to Beleg33. Corrections 1 to
    // 30 are named, number 31 gives the dots, and 32 and 33 leave the message empty, which makes
    // 31 messages.
    for (int i = 0; i < 34; ++i) {
        QString message;
        names.AddDocument(QStringLiteral("Belege"), QStringLiteral("/d%1/Beleg.pdf").arg(i), &message);
        if (!message.isEmpty())
            messages << message;
    }
    ASSERT_EQ(messages.size(), 31);
    EXPECT_EQ(messages.first(), QStringLiteral("Dateiname korrigiert: Belege\\Beleg1.pdf"));
    EXPECT_EQ(messages.at(29), QStringLiteral("Dateiname korrigiert: Belege\\Beleg30.pdf"));
    EXPECT_EQ(messages.last(), QStringLiteral("Dateiname korrigiert: ..."));
    EXPECT_EQ(names.CorrectionCountLine(), QStringLiteral("Dateiname korrigiert: 33 Dateien"));
}

// The path is changed in place and the result tells whether a part was cut. An uncut path keeps
// even leading and doubled backslashes, while a cut one loses the leading backslash. With a limit
// of 6, Dateiname.pdf becomes Da.pdf, because the extension takes 4 of the 6.
TEST(DiscNamesTest, ShortenPathParts)
{
    struct Case {
        QString path;
        int max;
        bool cut;
        QString result;
    };
    const std::vector<Case> cases = {
        {"Kurz\\Name.pdf", 31, false, "Kurz\\Name.pdf"},
        {"\\Ordner\\\\Name.pdf", 31, false, "\\Ordner\\\\Name.pdf"},
        {"Ordnername\\Dateiname.pdf", 6, true, "Ordner\\Da.pdf"},
        {"Ordner\\Dateiname", 6, true, "Ordner\\Datein"},
        {"\\Ordnername\\Da.pdf", 6, true, "Ordner\\Da.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString path = c.path;
        EXPECT_EQ(ShortenPathParts(path, c.max), c.cut);
        EXPECT_EQ(path, c.result);
    }
}

}  // namespace
}  // namespace zv
