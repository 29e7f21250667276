/*
 * Checks the page format list kept in pagesize.ini: how it is first created, read, looked up,
 * copied, pruned and saved. The fixture installs settings whose CommonFilesPath is a temporary
 * folder and frees the shared list, so the next PageFormats() call builds it again from that
 * folder. EdgeCases lays down the file of one table row at a time, runs the row's probe and
 * compares a single string. The second test puts the file where it cannot be written and looks at
 * the dialogs and at the list that remains.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "scanning/scanners/custom_scanner.h"
#include "scanning/scanners/page_format.h"
#include "tests/support/error_message.h"
#include "tests/support/scripted_seams.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

// The displayed captions in list order; the comparison at the end of the last test fails on a
// changed order as well as on a changed name.
const QStringList kBuiltInCaptions = {"Scannereinstellung beibehalten", "A4", "A5 mittig", "A5 links", "A5 quer",
                                      "A6 mittig", "A6 links", "Kontoauszug (210x110)", "Kassenbon"};

QString frameText(const TRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

// One section as the file holds it: name, then its values.
QString sectionText(const TMemIniFile& ini, const QString& section)
{
    return section + u':' + ini.ReadSectionValues(section).join(u';');
}

class PageFormatTest : public ::testing::Test {
protected:
    // The path must be set and the settings installed before a test first calls PageFormats().
    // FreePageFormats() drops a list left from earlier use, which would still hold the entries of
    // another folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_config.CommonFilesPath = m_dir.path() + u'/';
        m_previous = SetConfiguration(&m_config);
        FreePageFormats();
    }
    void TearDown() override
    {
        FreePageFormats();
        // The installed settings are a member of this fixture, so the previous ones go back in
        // before m_config is destroyed.
        SetConfiguration(m_previous);
    }

public:
    // Public because the probes reach these members through a PageFormatTest reference: a TEST_F
    // body belongs to a derived class, and C++ gives it no protected access through a reference to
    // the base.
    QString iniName() const { return m_dir.filePath(QStringLiteral("pagesize.ini")); }

    test::ScriptedSeams ui;
    TConfiguration m_config;
    QTemporaryDir m_dir;

private:
    TConfiguration* m_previous = nullptr;
};

struct EdgeCase {
    const char* name;
    QStringList file;  // the file's lines; empty: no file
    std::function<QString(PageFormatTest&)> probe;
    QString expected;
};

TEST_F(PageFormatTest, EdgeCases)
{
    // Opens pagesize.ini anew at each call, so a probe sees what reached the disk and not the list
    // in memory.
    const auto iniOf = [](PageFormatTest& t) { return TMemIniFile(t.iniName()); };
    const EdgeCase cases[] = {
        {"first use without a file: nine built-ins, only the first read-only",
         {},
         [](PageFormatTest&) {
             QStringList out;
             for (int i = 0; i < PageFormats().Count(); ++i)
                 out << PageFormats().GetItem(i)->Caption() + (PageFormats().GetItem(i)->ReadOnly() ? "*" : "");
             return out.join(u'|');
         },
         "Scannereinstellung beibehalten*|A4|A5 mittig|A5 links|A5 quer|A6 mittig|A6 links|Kontoauszug (210x110)|"
         "Kassenbon"},
        {"first use writes the sections in order with their keys",
         {},
         [iniOf](PageFormatTest& t) {
             // Called for its side effect: the first use writes the file that is read next.
             PageFormats();
             const TMemIniFile ini = iniOf(t);
             const QStringList sections = ini.ReadSections();
             return sections.join(u'|') + u'#' + sectionText(ini, sections.at(0)) + u'#'
                    + sectionText(ini, sections.at(5)) + u'#' + sectionText(ini, sections.at(8));
         },
         "{resstr:rsPageFormatNone}|{resstr:rsPageFormatA4left}|{resstr:rsPageFormatA5cent}|"
         "{resstr:rsPageFormatA5left}|{resstr:rsPageFormatA5land}|{resstr:rsPageFormatA6cent}|"
         "{resstr:rsPageFormatA6left}|{resstr:rsPageFormatThirdA4}|{resstr:rsPageFormatSalesSlip}#"
         "{resstr:rsPageFormatNone}:Hint=Standard;Left=-1;Top=-1;Right=-1;Bottom=-1#"
         "{resstr:rsPageFormatA6cent}:Hint=52, 0, 157, 148 mm;Left=52;Top=0;Right=157;Bottom=150#"
         "{resstr:rsPageFormatSalesSlip}:Hint=60, 0, 90, 250 mm;Left=60;Top=0;Right=150;Bottom=250"},
        {"a section with only Left, and an unreadable value",
         {"[Visitenkarte]", "Left=5", "[Quittung]", "Hint=Q", "Left=5", "Top=abc", "Right=90", "Bottom=80"},
         [](PageFormatTest&) {
             // Missing and unreadable numbers both come out as -1: Visitenkarte has just Left=5
             // and gives 5,-1,-1,-1, and Top=abc gives 5,-1,90,80. Without a Hint key the hint is
             // the section name. No built-ins join the sections the file already has.
             QStringList out;
             for (int i = 0; i < PageFormats().Count(); ++i)
                 out << PageFormats().GetItem(i)->Hint() + u'=' + frameText(PageFormats().GetItem(i)->Frame());
             return out.join(u'|');
         },
         "Visitenkarte=5,-1,-1,-1|Q=5,-1,90,80"},
        {"frame of a caption, empty and unknown captions",
         {},
         [](PageFormatTest&) {
             // The lookup minds the case: "A5 quer" finds 0,0,210,150, while "A5 QUER" gets the
             // same four -1 as the empty caption.
             return frameText(GetPageFormatFrame("A5 quer")) + u'|' + frameText(GetPageFormatFrame(""))
                    + u'|' + frameText(GetPageFormatFrame("A5 QUER"));
         },
         "0,0,210,150|-1,-1,-1,-1|-1,-1,-1,-1"},
        {"caption of a frame, an unknown frame and no frame",
         {},
         [](PageFormatTest&) {
             // Neither {1, 2, 3, 4} nor the empty frame belongs to a format of its own, so both
             // give the first built-in's caption.
             return GetPageFormatCaption({0, 0, 148, 210}) + u'|' + GetPageFormatCaption({1, 2, 3, 4}) + u'|'
                    + GetPageFormatCaption(kNoImageFrame);
         },
         "A5 links|Scannereinstellung beibehalten|Scannereinstellung beibehalten"},
        {"the caption writer compares the displayed text exactly",
         {},
         [](PageFormatTest&) {
             // A caption equal to a built-in's displayed text is stored as its resstr token; one
             // small letter at the start is enough to keep it as plain text.
             TPageFormat format("x", "", kNoImageFrame);
             format.SetCaption("Kassenbon");
             const QString upper = format.StoredCaption();
             format.SetCaption("kassenbon");
             return upper + u'|' + format.StoredCaption() + u'|' + EncodePageFormatCaption("A4");
         },
         "{resstr:rsPageFormatSalesSlip}|kassenbon|{resstr:rsPageFormatA4left}"},
        {"the caption reader takes the name without case; unknown names stay",
         {"[{resstr:rsPageFormatA4LEFT}]", "[{resstr:rsPageFormatA3}]", "[{RESSTR:rsPageFormatNone}]",
          "[{resstr:rspageformatsalesslip}]"},
         [](PageFormatTest&) {
             // The name inside the braces matches in any case, so rsPageFormatA4LEFT shows as A4.
             // A prefix in capitals is not decoded and the raw text stays, yet that entry still
             // counts as read-only.
             QStringList out;
             for (int i = 0; i < PageFormats().Count(); ++i)
                 out << PageFormats().GetItem(i)->Caption() + (PageFormats().GetItem(i)->ReadOnly() ? "*" : "");
             return out.join(u'|');
         },
         "A4|{resstr:rsPageFormatA3}|{RESSTR:rsPageFormatNone}*|Kassenbon"},
        {"Duplicate twice copies the section to the file, the list stays",
         {},
         [iniOf](PageFormatTest& t) {
             // Both copies start from A4, so the second needs a number to keep its section apart
             // from the first. The count of 9 shows that the copies go to the file alone.
             const QString first = PageFormats().Duplicate("A4");
             const QString second = PageFormats().Duplicate("A4");
             const TMemIniFile ini = iniOf(t);
             return first + u'|' + second + u'|' + QString::number(PageFormats().Count()) + u'#'
                    + sectionText(ini, first) + u'#' + sectionText(ini, second);
         },
         "Kopie von A4|Kopie (2) von A4|9#Kopie von A4:Hint=0, 0, 210, 297 mm;Left=0;Top=0;Right=210;Bottom=297#"
         "Kopie (2) von A4:Hint=0, 0, 210, 297 mm;Left=0;Top=0;Right=210;Bottom=297"},
        {"Duplicate of an unknown name",
         {},
         [](PageFormatTest&) { return test::errorOf([] { PageFormats().Duplicate("A3"); }); },
         "\"A3\" wurde nicht gefunden."},
        {"Delete of an unknown caption rewrites the file unchanged",
         {},
         [](PageFormatTest& t) {
             PageFormats();
             const QByteArray before = test::readBytes(t.iniName());
             PageFormats().Delete("A3");
             // Equal bytes alone cannot tell a rewrite from no write at all; the backup file is
             // the trace of one, which is why the loop removes it before each case.
             return QString::number(test::readBytes(t.iniName()) == before) + u'|'
                    + QString::number(QFile::exists(t.m_dir.filePath("pagesize.~ini")));
         },
         "1|1"},
        {"Delete drops the section from the file",
         {"[Eins]", "Left=1", "[{resstr:rsPageFormatA4left}]", "Left=0", "[Zwei]", "Left=2"},
         [](PageFormatTest& t) {
             // Takes the displayed caption, although the section in the file bears the encoded
             // name.
             PageFormats().Delete("A4");
             return TMemIniFile(t.iniName()).ReadSections().join(u'|') + u'|'
                    + QString::number(PageFormats().Count());
         },
         "Eins|Zwei|2"},
        {"the scanners' page-format choice lists the displayed captions",
         {"[Eigenes]", "[{resstr:rsPageFormatA5land}]"},
         [](PageFormatTest&) {
             // The old entry must be gone afterwards: the call replaces the items and does not
             // append to them.
             QStringList items{"alt"};
             TCustomImageEnScanner::GetPageFormats(items);
             return items.join(u'|');
         },
         "Eigenes|A5 quer"},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the probe would still see the list of the previous case, whatever file is
        // laid down below.
        FreePageFormats();
        QFile::remove(iniName());
        QFile::remove(m_dir.filePath("pagesize.~ini"));
        if (!c.file.isEmpty())
            test::writeBytes(iniName(), (c.file.join("\r\n") + "\r\n").toUtf8());
        EXPECT_EQ(c.probe(*this).toStdString(), c.expected.toStdString());
    }
    // Holds for the whole table: even the unknown name given to Duplicate raises an error and
    // opens no dialog.
    EXPECT_TRUE(ui.dialogs().empty());
}

// A folder that cannot hold the file (a plain file stands where it should be) fails for every
// user, also for root.
TEST_F(PageFormatTest, UnwritableFileIsReportedAndTheListStays)
{
    test::writeBytes(m_dir.filePath("kein-ordner"), "x");
    // Must come before the first PageFormats() call, since SetUp left no list and that call uses
    // the path.
    m_config.CommonFilesPath = m_dir.filePath("kein-ordner") + u'/';
    const QString expected = "Fehler beim Erstellen der Datei \"" + m_dir.filePath("kein-ordner/pagesize.ini")
                             + "\".\nVermutlich besitzen Sie nicht die erforderlichen Zugriffsrechte.";

    // The answer is queued first because the dialog opens inside the PageFormats() call below,
    // when creating the file fails.
    ui.answer(mrOk);
    ASSERT_EQ(PageFormats().Count(), 9);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text, expected);
    EXPECT_EQ(ui.dialogs().at(0).title, "pagesize.ini");
    EXPECT_EQ(ui.dialogs().at(0).helpContext, 16302);

    // The next failed save asks again and needs its own answer, which brings the dialog count to
    // two.
    ui.answer(mrOk);
    PageFormats().SaveToFile();
    EXPECT_EQ(ui.dialogs().size(), 2u);
    QStringList captions;
    for (int i = 0; i < PageFormats().Count(); ++i)
        captions << PageFormats().GetItem(i)->Caption();
    EXPECT_EQ(captions, kBuiltInCaptions);
}

}  // namespace
}  // namespace zv
