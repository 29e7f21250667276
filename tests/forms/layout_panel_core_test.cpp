/*
 * Feeds tags, control snapshots and hand-written ini text to a TLayoutPanelCore and compares the
 * lines, sections or bytes that come out. The field definitions come from a LayoutOwnerDouble that
 * each fixture attaches in SetUp, so the expected editors follow from the edit styles registered
 * there. The line tests call CreateIniProperties directly. The file tests share one layout file in
 * a temporary folder and read it back from disk, so they see what was really saved. The last
 * fixture runs the same nine-section file once in ANSI and once in UTF-8.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "forms/layout_panel_core.h"
#include "forms/ze_lay_control.h"
#include "foundation/files/text_encoding.h"
#include "foundation/settings/ini_file.h"
#include "foundation/ze_error.h"
#include "layout_owner_double.h"
#include "tests/foundation/ini_test_util.h"

namespace zv {
namespace {

using test::readBytes;
using test::writeBytes;

// The coordinates go in as one finished string, and the expected lines carry it unchanged between
// the tag and the text.
const QString kCoords = QStringLiteral("10,20,100,21");

// ---------------------------------------------------------------- the line of each tag

struct LineCase {
    // The tag asked for. The written line may carry another one: 45 on a combo list field comes
    // back as 131, and the unknown 7 as 501.
    int tag;
    // A field name for the field tags, a caption for 501 or 540, a path for 550. The bevels drop
    // it: 524 with "x" writes an empty text.
    const char* text;
    bool transparent;
    // Ends up as the last position, but just for tags 1, 201 and 501. The cases with 45, 550, 602
    // and 7 pass true and still expect 0.
    bool heading;
    const char* line;  // empty: nothing is written
};

// A panel with its default settings, which write "Doc" as the data source and the database
// editors, plus an owner that knows three fields. "gone" is left out of them, so the cases can ask
// for an unknown field.
class CreateIniPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One field with a fixed list, one plain edit and one combo. The comma in the second
        // caption forces quotes in the written line.
        owner.add(QStringLiteral("project"), QStringLiteral("Projekt"), dbesComboList);
        owner.add(QStringLiteral("name"), QStringLiteral("Name, Vorname"));
        owner.add(QStringLiteral("template"), QStringLiteral("Vorlage"), dbesCombo);
        // The installed answer holds the address of the double, so owner has to live as long as
        // the panel may ask it. Here both are members of the fixture.
        owner.attach(panel);
    }

    // Writes the line of each case and compares it with the expected text; an empty expected text
    // means that the control gets no line at all.
    void expectLines(const std::initializer_list<LineCase>& cases)
    {
        for (const LineCase& c : cases) {
            // Every case offers a macro, but it is expected in the 602 line alone, which shows
            // that other tags ignore the button entry.
            TLayoutControlEntry button;
            button.macro = QStringLiteral("{HelpContext:1559}");
            EXPECT_EQ(panel.CreateIniProperties(c.tag, QString::fromUtf8(c.text), kCoords, c.transparent, c.heading,
                                                &button),
                      QString::fromUtf8(c.line))
                << c.tag << " " << c.text;
        }
    }

    TLayoutPanelCore panel;
    test::LayoutOwnerDouble owner;
};

// A full line has 13 positions: class, tag, four coordinates, text, data source, field, two lookup
// names, transparent, heading. Bevel lines and the error labels leave out two of the empty ones,
// so their flags stand at positions 10 and 11 instead of 12 and 13.
TEST_F(CreateIniPropertiesTest, EachTagOfAnEditPanel)
{
    // An unknown field removes a caption label or a text display, but an editor stays as
    // TDBEdit,110 with an empty text. An empty field name writes nothing for either. For 141 the
    // field name matches "template" in any case and is written back as given, here "Template".
    expectLines({
        {1, "project", false, true, "TLabel,1,10,20,100,21,Projekt,Doc,project,,,0,1"},
        {1, "name", true, false, "TLabel,1,10,20,100,21,\"Name, Vorname\",Doc,name,,,1,0"},
        {1, "gone", false, false, ""},
        {1, "", false, false, ""},
        {101, "project", true, false, "TDBText,101,10,20,100,21,,Doc,project,,,1,0"},
        {101, "gone", true, false, ""},
        // The tag of an editor follows the field's edit style, whatever it was before.
        {110, "project", false, false, "TDBComboBox,131,10,20,100,21,Projekt,Doc,project,,,0,0"},
        {45, "project", true, true, "TDBComboBox,131,10,20,100,21,Projekt,Doc,project,,,1,0"},
        // A field the owner no longer knows keeps its editor, as a plain edit.
        {150, "gone", false, false, "TDBEdit,110,10,20,100,21,,Doc,gone,,,0,0"},
        {110, "", false, false, ""},
        {141, "Template", false, false, "TDBLookUpComboBox,141,10,20,100,21,Vorlage,Doc,Template,TEMPLATE,TEMPLATENAME,0,0"},
        {201, "Raster", false, true, "TDBGrid,201,10,20,100,21,Raster,,,,,0,1"},
        {501, "Sag \"Hallo\"", true, true, "TLabel,501,10,20,100,21,\"Sag \"\"Hallo\"\"\",,,,,1,1"},
        {520, "", true, false, "TBevel,520,10,20,100,21,,,,1,0"},
        {524, "x", false, false, "TBevel,524,10,20,100,21,,,,0,0"},
        {540, "Anschrift", false, false, "TGroupBox,540,10,20,100,21,Anschrift,,,,,0,0"},
        {550, "/bilder/logo.png", true, true, "TImage,550,10,20,100,21,/bilder/logo.png,,,,,1,0"},
        {602, "{3,Drucken starten}Drucken", true, true,
         "TcxButton,602,10,20,100,21,\"{3,Drucken starten}Drucken\",{HelpContext:1559},,,,1,0"},
        {7, "x", true, true, "TLabel,501,10,20,100,21,\"Fehler: ungültiger Typ \"\"7\"\"\",,,1,0"},
        {0, "BtnOk", false, false, "TLabel,501,10,20,100,21,\"Fehler: ungültiger Typ \"\"0\"\"\",,,0,0"},
    });
}

// The two settings act separately: the data source puts "Contact" into position 8, and the panel
// type picks the search editors. So tag 110 on a plain edit field becomes TEdit,10 here and not
// TDBEdit,110.
TEST_F(CreateIniPropertiesTest, SearchPanelOfContacts)
{
    panel.LayoutPanelType = lptSearchFields;
    panel.LayoutDataSource = ldsContact;
    expectLines({
        {1, "project", false, false, "TLabel,1,10,20,100,21,Projekt,Contact,project,,,0,0"},
        {10, "project", false, false, "TComboBox,30,10,20,100,21,Projekt,Contact,project,,,0,0"},
        {110, "name", false, false, "TEdit,10,10,20,100,21,\"Name, Vorname\",Contact,name,,,0,0"},
        // The template field is an ordinary field in a search panel.
        {141, "template", false, false, "TComboBox,30,10,20,100,21,Vorlage,Contact,template,,,0,0"},
    });
}

// An absent owner is not the same as an owner that reports a field as missing: without one even
// the editor of tag 110 is dropped, where a missing field would leave a plain edit. Text lines
// need no owner.
TEST_F(CreateIniPropertiesTest, WithoutAnOwnerNoFieldLineIsWritten)
{
    panel.OnGetControlProperties = nullptr;
    expectLines({
        {1, "project", false, false, ""},
        {101, "project", false, false, ""},
        {110, "project", false, false, ""},
        {501, "Text", false, false, "TLabel,501,10,20,100,21,Text,,,,,0,0"},
    });
}

// The editor of every edit style in a search panel and in an edit or show panel.
TEST_F(CreateIniPropertiesTest, EditorKindByEditStyleAndPanelType)
{
    // Class and tag expected for a style. Several styles share an editor: both memo styles give
    // 120, dbesOleContainer and dbesContactsEx fall back to the plain edit, and in a search panel
    // the free and the fixed combo are both 30.
    const struct {
        TDbEditStyle style;
        const char* search;
        const char* field;
    } kinds[] = {
        {dbesEdit, "TEdit,10", "TDBEdit,110"},
        {dbesCombo, "TComboBox,30", "TDBComboBox,130"},
        {dbesComboList, "TComboBox,30", "TDBComboBox,131"},
        {dbesTreeCombo, "TTreeComboBox,50", "TDBTreeComboBox,150"},
        {dbesTreeComboList, "TTreeComboBox,50", "TDBTreeComboBox,151"},
        {dbesCheckBox, "TCheckBox,70", "TDBCheckBox,170"},
        {dbesMemo, "TMemo,20", "TDBMemo,120"},
        {dbesFmtMemo, "TMemo,20", "TDBMemo,120"},
        {dbesDate, "TDateTimePicker,90", "TDBDatePicker,190"},
        {dbesTime, "TDateTimePicker,91", "TDBTimeEdit,191"},
        {dbesDateTime, "TDateTimePicker,90", "TDBDateTimePicker,192"},
        {dbesImage, "TImage,80", "TDBImage,180"},
        {dbesOleContainer, "TEdit,10", "TDBEdit,110"},
        {dbesMacroFileList, "TComboBox,30", "TDBComboBox,131"},
        {dbesOutlookContacts, "TComboBox,30", "TDBComboBox,131"},
        {dbesWinContacts, "TComboBox,30", "TDBComboBox,131"},
        {dbesContacts, "TcxLookupComboBox,45", "TcxDBLookupComboBox,145"},
        {dbesContactsEx, "TEdit,10", "TDBEdit,110"},
        {dbesCalcEdit, "TCalcEdit,11", "TDBCalcEdit,111"},
    };
    // The remainder is the same for every style, so a case differs in class and tag alone.
    const QString rest = QStringLiteral(",10,20,100,21,Projekt,Doc,project,,,0,0");
    for (const auto& k : kinds) {
        // Changes the entry that SetUp added. The double looks the field up on every question, so
        // the next call already sees the new style without attaching again.
        owner.fields[QStringLiteral("project")].style = k.style;
        for (const TLayoutPanelType type : {lptSearchFields, lptEditFields, lptShowFields}) {
            panel.LayoutPanelType = type;
            // Edit and show panels are held to the same column; only the search panel has its own.
            const char* expected = type == lptSearchFields ? k.search : k.field;
            // The tag passed in is 110 throughout, so the tag in the result can come only from the
            // edit style and the panel type.
            EXPECT_EQ(panel.CreateIniProperties(110, QStringLiteral("project"), kCoords, false, false),
                      QLatin1String(expected) + rest)
                << k.style << " " << type;
        }
    }
}

TEST_F(CreateIniPropertiesTest, UnknownDataSourceRaises)
{
    // A value that stands for no known data source. The tag below is 501, which names no field, so
    // the check is shown to hold for plain text lines too.
    panel.LayoutDataSource = static_cast<TLayoutDataSource>(7);
    try {
        panel.CreateIniProperties(501, QStringLiteral("x"), kCoords, false, false);
        // Reached only if nothing was thrown. FAIL records the failure and returns from the test;
        // it throws nothing that the handler below could catch.
        FAIL();
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TLayoutPanel.CreateIniProperties: unknown FLayoutDataSource"));
    }
}

// ---------------------------------------------------------------- files

class LayoutFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the path is fixed here; no file exists yet. Tests that need content write it first,
        // and the test of the missing file relies on its absence.
        file = dir.filePath(QStringLiteral("Archiv.lay"));
        panel.LayoutFileName = file;
        panel.IniSection = QStringLiteral("FormDBEdit.PanelMainFields");
        // Names the section of the dialog size, "FormDBEdit", while IniSection names the one of
        // the panel. Both also serve as keys under DesignedPixelsPerInch.
        panel.OwnerName = QStringLiteral("FormDBEdit");
        owner.add(QStringLiteral("project"), QStringLiteral("Projekt"), dbesComboList);
        owner.add(QStringLiteral("subject"), QStringLiteral("Betreff"));
        owner.attach(panel);
    }

    // Fills in what the control has in common with others. Flags such as isLine, groupHeader and
    // transparent keep their defaults, and a test sets them afterwards by index.
    static TLayoutControlEntry control(const char* name, int tag, QRect bounds, const char* text, int childIndex)
    {
        TLayoutControlEntry c;
        c.name = QString::fromUtf8(name);
        c.tag = tag;
        c.bounds = bounds;
        c.text = QString::fromUtf8(text);
        c.childIndex = childIndex;
        return c;
    }

    // Opens the file anew on every call, so changes that were not saved never show up. It follows
    // the member file, which a test must redirect after saving under another name.
    QStringList section(const QString& name) const { return TMemIniFile(file).ReadSectionValues(name); }

    // Removes the folder and its files on destruction, so no test sees the layout of another.
    QTemporaryDir dir;
    QString file;
    TLayoutPanelCore panel;
    test::LayoutOwnerDouble owner;
};

// Two controls on one row are written left to right, and a line at the bottom before every
// other control; a control pushed out at the top or left comes back to 1.
TEST_F(LayoutFileTest, SaveWritesTheSectionInReadingOrder)
{
    // Leftovers that the save has to clear away: neither the old label nor the AutoAlign key is
    // found in the expected section.
    writeBytes(file, "[FormDBEdit.PanelMainFields]\r\nZeLayCompo_Old=TLabel,501,0,0,1,1,alt\r\nAutoAlign=1\r\n");
    panel.StorePanelHeight = true;
    panel.MonitorPixelsPerInch = 120;
    panel.LabelAutoSize = false;
    panel.EditAutoSize = true;
    panel.PanelAutoSize = false;

    TLayoutPanelSnapshot snapshot;
    snapshot.height = 240;
    snapshot.color = clWindow;
    // Given out of reading order on purpose. Writing sorts by top, then by left: the text clipped
    // to 1 comes before BtnOk at 5, then the row at 10 with left 20 before 200, then the row at
    // 40. The last entry has no name and gets no line.
    snapshot.controls = {
        control("ZeLayCompo_MainFields_110_1", 110, {200, 10, 150, 21}, "project", 0),
        control("ZeLayCompo_MainFields_1_1", 1, {20, 10, 80, 17}, "project", 1),
        control("ZeLayCompo_MainFields_522_1", 522, {0, 230, 400, 2}, "", 2),
        control("ZeLayCompo_MainFields_501_1", 501, {-4, -9, 300, 17}, "Bitte Projekt wählen", 3),
        control("ZeLayCompo_MainFields_1_2", 1, {20, 40, 80, 17}, "removed", 4),
        control("ZeLayCompo_MainFields_110_2", 110, {200, 40, 150, 21}, "removed", 5),
        control("BtnOk", 0, {300, 5, 75, 25}, "OK", 6),
        control("", 0, {1, 1, 1, 1}, "", 7),
    };
    // This flag brings the bevel to the front although its top of 230 is the largest. The indexes
    // follow the list above: 2 is the bevel, 3 the text, 6 the button.
    snapshot.controls[2].isLine = true;
    snapshot.controls[3].groupHeader = true;
    snapshot.controls[3].transparent = true;
    snapshot.controls[6].transparent = true;
    panel.SaveLayout(snapshot);

    // The old content is replaced as a whole, with the panel keys ahead of the controls. BtnOk has
    // no layout tag and is written as "(default)" with its bounds and its transparent flag. The
    // editor saved with tag 110 turns into 131, because its field has a fixed list.
    EXPECT_EQ(section(panel.IniSection),
              QStringList({
                  "PanelHeight=240",
                  "Color=clWindow",
                  "ZeLayCompo_MainFields_522_1=TBevel,522,0,230,400,2,,,,0,0",
                  "ZeLayCompo_MainFields_501_1=TLabel,501,1,1,300,17,\"Bitte Projekt wählen\",,,,,1,1",
                  "BtnOk=(default),0,300,5,75,25,,,,,,1",
                  "ZeLayCompo_MainFields_1_1=TLabel,1,20,10,80,17,Projekt,Doc,project,,,0,0",
                  "ZeLayCompo_MainFields_110_1=TDBComboBox,131,200,10,150,21,Projekt,Doc,project,,,0,0",
                  // The caption label of a deleted field is dropped; its editor stays, as an edit.
                  "ZeLayCompo_MainFields_110_2=TDBEdit,110,200,40,150,21,,Doc,removed,,,0,0",
              }));
    // The clipping also reaches the caller's snapshot: left -4 and top -9 are now 1, while width
    // and height are unchanged.
    EXPECT_EQ(snapshot.controls[3].bounds, QRect(1, 1, 300, 17));
    EXPECT_EQ(section(QStringLiteral("Options")),
              QStringList({"LabelAutoSize=0", "EditAutoSize=1", "PanelAutoSize=0"}));
    // The resolution is stored under the section name of the panel, so panels designed on
    // different monitors can share a file.
    EXPECT_EQ(section(QStringLiteral("DesignedPixelsPerInch")), QStringList({"FormDBEdit.PanelMainFields=120"}));
    const TMemIniFile ini(file);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("Info"), QStringLiteral("ProgramVersion")));
    EXPECT_TRUE(ini.ReadString(QStringLiteral("Info"), QStringLiteral("LastSaveInfo"), {}).startsWith(u'['));
    // The dialog size is written only when the owner says it was resized.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("FormDBEdit")));
}

TEST_F(LayoutFileTest, DialogSizeIsSavedLoadedAndReset)
{
    bool resized = false;
    // Captures the flag by reference, so setting resized later changes the answer without
    // installing a new handler.
    panel.OnGetIsFormResized = [&resized](TLayoutPanelCore&, bool& answer) { answer = resized; };
    int resets = 0;
    panel.OnResetFormSize = [&resets](TLayoutPanelCore&) { ++resets; };
    panel.StorePanelHeight = true;
    TLayoutPanelSnapshot snapshot;
    snapshot.height = 150;
    // Width, height and the resolution at which they were measured.
    snapshot.dialogSize = TStoredFormSize{800, 600, 144};

    // The handler still answers no, so this save writes no dialog section, and the load finds
    // nothing to apply.
    panel.SaveLayout(snapshot);
    QSize size(10, 10);
    EXPECT_FALSE(panel.LoadFormProperties(size));

    resized = true;
    panel.SaveLayout(snapshot);
    EXPECT_EQ(section(QStringLiteral("FormDBEdit")), QStringList({"Height=600", "Width=800"}));
    // The dialog has a resolution entry of its own, taken from the snapshot and independent of the
    // one for the panel.
    EXPECT_EQ(TMemIniFile(file).ReadInteger(QStringLiteral("DesignedPixelsPerInch"), QStringLiteral("FormDBEdit"), 0), 144);

    panel.MonitorPixelsPerInch = 96;
    EXPECT_TRUE(panel.LoadFormProperties(size));
    // The stored size is scaled by 96/144: 800 becomes 533.3 and is cut to 533, 600 becomes 400.
    // Asked again with the size already at these values, the load answers false.
    EXPECT_EQ(size, QSize(533, 400));
    EXPECT_FALSE(panel.LoadFormProperties(size));

    // A stored resolution of 0 leaves the size as stored.
    TMemIniFile zero(file);
    // Zero cannot serve as the divisor of the scaling, so this value needs a branch of its own.
    zero.WriteInteger(QStringLiteral("DesignedPixelsPerInch"), QStringLiteral("FormDBEdit"), 0);
    // TMemIniFile keeps changes in memory until this call; without it the panel would still read
    // 144 from the disk.
    zero.UpdateFile();
    EXPECT_TRUE(panel.LoadFormProperties(size));
    EXPECT_EQ(size, QSize(800, 600));

    // The reset calls the handler once, removes the dialog section and clears the panel section
    // down to its colour. The PanelHeight of 150 from the earlier saves goes with it.
    panel.ResetFormSize();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(TMemIniFile(file).SectionExists(QStringLiteral("FormDBEdit")));
    EXPECT_EQ(section(panel.IniSection), QStringList({"Color=clBtnFace"}));
    EXPECT_FALSE(panel.LoadFormProperties(size));
}

TEST_F(LayoutFileTest, OptionsAndBuildNumber)
{
    const struct {
        const char* info;
        // The fourth part of the version. With fewer parts or an unreadable fourth one it is 0; a
        // fifth part is ignored, so 1.2.3.4.5 gives 4.
        int build;
    } cases[] = {
        {"", 0},
        {"[Info]\r\nProgramVersion=23.0.0.1234\r\n", 1234},
        {"[Info]\r\nProgramVersion=23.0.567\r\n", 0},
        {"[Info]\r\nProgramVersion=23.0.0.x\r\n", 0},
        {"[Info]\r\nProgramVersion=\r\n", 0},
        {"[Info]\r\nProgramVersion=1.2.3.4.5\r\n", 4},
    };
    for (const auto& c : cases) {
        writeBytes(file, c.info);
        // A value that no case expects, so a build of 0 proves that the call really set it.
        panel.VersionCompile = -1;
        panel.ReadLayoutOptions(TMemIniFile(file));
        EXPECT_EQ(panel.VersionCompile, c.build) << c.info;
    }
    // Absent options take their defaults; unreadable numbers too.
    writeBytes(file, "[Options]\r\nLabelAutoSize=ja\r\n[DesignedPixelsPerInch]\r\nFormDBEdit.PanelMainFields=x\r\n");
    // Starts away from the default for the same reason: the 96 below must come from reading the
    // unreadable "x".
    panel.PixelsPerInch = 0;
    panel.ReadLayoutOptions(TMemIniFile(file));
    // "ja" is no number, so the default of this option applies, which is off. EditAutoSize is
    // absent and also off, while PanelAutoSize defaults to on.
    EXPECT_FALSE(panel.LabelAutoSize);
    EXPECT_FALSE(panel.EditAutoSize);
    EXPECT_TRUE(panel.PanelAutoSize);
    EXPECT_EQ(panel.PixelsPerInch, 96);
}

TEST_F(LayoutFileTest, MissingFileAndCancelledOrDatabaseSaves)
{
    // Refreshing a layout that does not exist is silently skipped and creates no file, whereas
    // reading it raises an error.
    panel.UpdateLayoutSource();
    EXPECT_FALSE(QFile::exists(file));
    try {
        panel.ReadLayout();
        FAIL();
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(file));
    }

    TLayoutPanelSnapshot snapshot;
    // With the database as source the file is left alone: reading returns no lines and raises
    // nothing although the file is missing, and neither saving nor inserting creates one.
    panel.LayoutSource = lsDatabase;
    EXPECT_TRUE(panel.ReadLayout().controlLines.isEmpty());
    panel.SaveLayout(snapshot);
    panel.InsertNewComponentLine(QStringLiteral("ZeLayCompo_X"), QStringLiteral("TLabel,501"));
    EXPECT_FALSE(QFile::exists(file));

    panel.LayoutSource = lsIniFile;
    const QString renamed = dir.filePath(QStringLiteral("Neu.lay"));
    // Answers differently on each save. The first call sees the original path and replaces it; the
    // second sees the new path and returns an empty name, which cancels the save.
    panel.BeforeSaveLayout = [&](TLayoutPanelCore&, QString& name) { name = name == file ? renamed : QString(); };
    panel.SaveLayout(snapshot);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(panel.LayoutFileName, renamed);
    // A new file is written as UTF-8 with a byte order mark, and Info is its first section.
    EXPECT_TRUE(readBytes(renamed).startsWith("\xEF\xBB\xBF[Info]\r\n"));
    panel.SaveLayout(snapshot);  // the handler now cancels
    // The empty name from the handler stays in the panel, so the path must be set again before the
    // next write.
    EXPECT_TRUE(panel.LayoutFileName.isEmpty());

    panel.LayoutFileName = renamed;
    panel.BeforeSaveLayout = nullptr;
    panel.InsertNewComponentLine(QStringLiteral("ZeLayCompo_MainFields_501_1"), QStringLiteral("TLabel,501,1,2,3,4,neu"));
    // The helper section reads this path, so it has to follow the renamed layout.
    file = renamed;
    // The line is stored as handed over and comes last in the section.
    EXPECT_EQ(section(panel.IniSection).last(), QStringLiteral("ZeLayCompo_MainFields_501_1=TLabel,501,1,2,3,4,neu"));

    panel.EraseIniSection(QStringLiteral("Options"));
    EXPECT_FALSE(TMemIniFile(file).SectionExists(QStringLiteral("Options")));
    // Comparing bytes shows that erasing an unknown section changes nothing in the file, not even
    // its formatting.
    const QByteArray before = readBytes(file);
    panel.EraseIniSection(QStringLiteral("Gibt es nicht"));
    EXPECT_EQ(readBytes(file), before);
}

// A refresh writes a hand-quoted coordinate back with its quotes, so the positions after it stay.
TEST_F(LayoutFileTest, RefreshKeepsQuotedCoordinates)
{
    TMemIniFile ini(file);
    ini.WriteString(panel.IniSection, QStringLiteral("ZeLayCompo_MainFields_1_1"),
                    QStringLiteral("TLabel,1,\"1 2\",2,3,4,Alt,Doc,project"));
    ini.UpdateFile();
    // The caption "Alt" gives way to the owner's "Projekt", and the short line is filled up with
    // the two empty lookup names and both flags.
    panel.UpdateLayoutSource();
    EXPECT_EQ(section(panel.IniSection),
              QStringList({"ZeLayCompo_MainFields_1_1=TLabel,1,\"1 2\",2,3,4,Projekt,Doc,project,,,0,0"}));
}

// ---------------------------------------------------------------- a layout file of every panel

// The nine panel sections of an archive's and a contact database's layout, with the shared
// sections and a dialog size.
const char* const kNineSections =
    "[Info]\r\n"
    "ProgramVersion=23.0.0.480\r\n"
    "LastSaveInfo=[01.02.2024 10:00:00 anna an PC1]\r\n"
    "\r\n"
    "[Options]\r\n"
    "LabelAutoSize=1\r\n"
    "EditAutoSize=0\r\n"
    "PanelAutoSize=0\r\n"
    "\r\n"
    "[DesignedPixelsPerInch]\r\n"
    "FormMain.PanelSearchFields=96\r\n"
    "FormDBEdit.PanelMainFields=120\r\n"
    "FormDBEdit=96\r\n"
    "\r\n"
    "[FormMain.PanelSearchFields]\r\n"
    "Color=clBtnFace\r\n"
    "ZeLayCompo_SearchFields_1_1=TLabel,1,8,8,80,17,Projekt,Doc,project,,,1,0\r\n"
    "ZeLayCompo_SearchFields_10_1=TEdit,10,96,8,150,21,Projekt,Doc,project,,,0,0\r\n"
    "ZeLayCompo_SearchFields_501_1=TLabel,501,8,40,200,17,\"Straße, Hausnummer\",,,,,1,0\r\n"
    "\r\n"
    "[FormMain.PanelSearchContact]\r\n"
    "ZeLayCompo_SearchContact_10_1=TEdit,10,8,8,150,21,Name,Contact,lastname,,,0,0\r\n"
    "\r\n"
    "[FormPreview.LayoutPanelPreview]\r\n"
    "AutoAlign=1\r\n"
    "PanelHeight=120\r\n"
    "Color=kein Farbwert\r\n"
    "ZeLayCompo_Preview_101_1=TDBText,101,8,8,200,17,,Doc,project,,,1,0\r\n"
    "ZeLayCompo_Preview_1_1=TLabel,1,8,30,80,17,Betreff,Doc,subject,,,1,0\r\n"
    "\r\n"
    "[FormDBEdit.PanelMainFields]\r\n"
    "PanelHeight=200\r\n"
    "ZeLayCompo_MainFields_1_1=TLabel,1, 8 ,8,80,17,Projekt,Doc,project,,,1,0\r\n"
    "ZeLayCompo_MainFields_110_1=TDBEdit,110,96,8,150,21,Projekt,Doc,project,,,0,0\r\n"
    "ZeLayCompo_MainFields_1_2=TLabel,1,8,40,80,17,Gelöscht,Doc,removed,,,1,0\r\n"
    "ZeLayCompo_MainFields_110_2=TDBEdit,110,96,40,150,21,Gelöscht,Doc,removed,,,0,0\r\n"
    "ZeLayCompo_MainFields_7_1=TFoo,7,8,70,10,10,x\r\n"
    "BtnOk=(default),0,300,8,75,25,,,,,,0\r\n"
    "\r\n"
    "[FormDBEdit.TabShDrawing]\r\n"
    "ZeLayCompo_Drawing_520_1=TBevel,520,4,4,300,100,,,,0,0\r\n"
    "\r\n"
    "[FormDBEdit.TabShOther]\r\n"
    "ZeLayCompo_Other_602_1=TcxButton,602,8,8,100,25,\"{3,Drucken starten}Drucken\",{HelpContext:1559},,,,0,0\r\n"
    "\r\n"
    "[FormContactEdit.LayoutPanelMain]\r\n"
    "ZeLayCompo_Main_145_1=TcxDBLookupComboBox,145,8,8,150,21,Firma,Contact,company,,,0,0\r\n"
    "\r\n"
    "[FormContactEdit.LayoutPanelAddress]\r\n"
    "ZeLayCompo_Address_540_1=TGroupBox,540,4,4,300,120,Anschrift,,,,,0,0\r\n"
    "\r\n"
    "[FormContactEdit.LayoutPanelOther]\r\n"
    "ZeLayCompo_Other_550_1=TImage,550,8,8,64,64,logo.png,,,,,1,0\r\n"
    "\r\n"
    "[FormDBEdit]\r\n"
    "Width=700\r\n"
    "Height=500\r\n";

// Same order as in the text above; the refresh test relies on index 0 being the search panel.
// FormDBEdit is not among them, because it holds the size of the dialog and no controls.
const QStringList kPanelSections{
    "FormMain.PanelSearchFields",         "FormMain.PanelSearchContact",       "FormPreview.LayoutPanelPreview",
    "FormDBEdit.PanelMainFields",         "FormDBEdit.TabShDrawing",           "FormDBEdit.TabShOther",
    "FormContactEdit.LayoutPanelMain",    "FormContactEdit.LayoutPanelAddress", "FormContactEdit.LayoutPanelOther",
};

// Adds the text encoding as a parameter to the file fixture, so every test below runs on both
// forms of the same content.
class NineSectionFile : public LayoutFileTest, public ::testing::WithParamInterface<TTextEncoding> {
protected:
    // Puts the byte order mark of the encoding in front, so a byte comparison also notices a mark
    // that was lost or added.
    QByteArray bytesOf(const QString& text) const { return ByteOrderMark(GetParam()) + EncodeText(text, GetParam()); }
    void writeFixture() { writeBytes(file, bytesOf(QString::fromUtf8(kNineSections))); }
};

// Refreshing turns editors into the kind of the field's current edit style, takes the current
// captions, and leaves coordinates, unknown tags, owner components and every other section as
// they stood, byte for byte.
TEST_P(NineSectionFile, RefreshFollowsTheFieldDefinitions)
{
    // Written after SetUp has registered the fields, but before the panel touches the file; a
    // refresh needs an existing one.
    writeFixture();
    // Replaces the entry from SetUp under the same key. The style stays a fixed list, so only the
    // caption is new.
    owner.add(QStringLiteral("project"), QStringLiteral("Projekt-Nr."), dbesComboList);
    // Differs from both stored resolutions, 96 and 120, to show that a refresh neither rescales
    // the coordinates nor updates those entries.
    panel.MonitorPixelsPerInch = 144;
    panel.UpdateLayoutSource();
    panel.IniSection = kPanelSections[0];
    // Has to change along with the section. As an edit panel, the TEdit line would be rewritten to
    // a database combo instead of TComboBox,30.
    panel.LayoutPanelType = lptSearchFields;
    panel.UpdateLayoutSource();

    QString expected = QString::fromUtf8(kNineSections);
    // What differs after both refreshes. The blanks around " 8 " vanish because the line is split
    // and joined again. The editor of the removed field loses its caption, while its label is not
    // listed and stays as stored; a save would have dropped that label.
    const std::pair<const char*, const char*> changes[] = {
        {"ZeLayCompo_SearchFields_1_1=TLabel,1,8,8,80,17,Projekt,", "ZeLayCompo_SearchFields_1_1=TLabel,1,8,8,80,17,Projekt-Nr.,"},
        {"TEdit,10,96,8,150,21,Projekt,", "TComboBox,30,96,8,150,21,Projekt-Nr.,"},
        {"TLabel,1, 8 ,8,80,17,Projekt,", "TLabel,1,8,8,80,17,Projekt-Nr.,"},
        {"TDBEdit,110,96,8,150,21,Projekt,", "TDBComboBox,131,96,8,150,21,Projekt-Nr.,"},
        {"TDBEdit,110,96,40,150,21,Gelöscht,", "TDBEdit,110,96,40,150,21,,"},
    };
    for (const auto& [from, to] : changes) {
        // A pattern that matches nothing would leave the text as it is and hide a mistake in the
        // table.
        ASSERT_TRUE(expected.contains(QString::fromUtf8(from))) << from;
        expected.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    }
    EXPECT_EQ(readBytes(file), bytesOf(expected));
}

// Saving one panel rewrites its section only; the encoding stays.
TEST_P(NineSectionFile, SaveKeepsTheOtherPanels)
{
    writeFixture();
    // Taken before the save, as the reference for the sections that must not change.
    QHash<QString, QStringList> before;
    for (const QString& s : kPanelSections)
        before.insert(s, section(s));

    panel.IniSection = QStringLiteral("FormDBEdit.TabShOther");
    TLayoutPanelSnapshot snapshot;
    snapshot.controls = {control("ZeLayCompo_Other_501_1", 501, {8, 8, 200, 17}, "Gemäß Vertrag", 0)};
    panel.SaveLayout(snapshot);

    EXPECT_EQ(TMemIniFile(file).Encoding(), GetParam());
    // The former button line is gone. The colour is the default of a new snapshot, and no
    // PanelHeight appears because storing it was not switched on.
    EXPECT_EQ(section(panel.IniSection),
              QStringList({"Color=clBtnFace", "ZeLayCompo_Other_501_1=TLabel,501,8,8,200,17,\"Gemäß Vertrag\",,,,,0,0"}));
    for (const QString& s : kPanelSections) {
        if (s != panel.IniSection) {
            EXPECT_EQ(section(s), before.value(s)) << s.toStdString();
        }
    }
    // The order Width, Height is still that of the fixture; no handler reports a resized dialog,
    // so the save left this section alone.
    EXPECT_EQ(section(QStringLiteral("FormDBEdit")), QStringList({"Width=700", "Height=500"}));
}

// Loading takes the panel keys apart from the control lines: a hand-written "AutoAlign" is never a
// control, an unreadable colour is the button face, a height only counts where it is stored.
TEST_P(NineSectionFile, ReadSeparatesPanelKeysFromControlLines)
{
    writeFixture();
    panel.MonitorPixelsPerInch = 144;
    panel.IniSection = QStringLiteral("FormPreview.LayoutPanelPreview");
    panel.StorePanelHeight = true;
    TLayoutSectionContent preview = panel.ReadLayout();
    EXPECT_TRUE(panel.AutoAlign);
    EXPECT_EQ(preview.color, clBtnFace);
    // The stored 120 is scaled from the default of 96 to the monitor's 144: 120 * 144 / 96 = 180.
    EXPECT_EQ(preview.panelHeight, 180);
    ASSERT_EQ(preview.controlLines.size(), 2);
    EXPECT_EQ(preview.controlLines[0].first, QStringLiteral("ZeLayCompo_Preview_101_1"));
    EXPECT_EQ(preview.controlLines[1].second, QStringLiteral("TLabel,1,8,30,80,17,Betreff,Doc,subject,,,1,0"));
    EXPECT_TRUE(panel.LabelAutoSize);
    EXPECT_FALSE(panel.EditAutoSize);
    EXPECT_FALSE(panel.PanelAutoSize);
    // The preview section has no entry under DesignedPixelsPerInch, so this is the default and not
    // a stored value.
    EXPECT_EQ(panel.PixelsPerInch, 96);
    EXPECT_EQ(panel.VersionCompile, 480);

    panel.IniSection = QStringLiteral("FormDBEdit.PanelMainFields");
    panel.StorePanelHeight = false;
    // Cleared first, since the previous read set it and this section has no such key.
    panel.AutoAlign = false;
    const TLayoutSectionContent main = panel.ReadLayout();
    EXPECT_FALSE(panel.AutoAlign);
    // A missing Color key gives no colour at all, unlike the unreadable one above, which gives the
    // button face. The height is also left empty, although the section has PanelHeight=200,
    // because StorePanelHeight is off.
    EXPECT_FALSE(main.color.has_value());
    EXPECT_FALSE(main.panelHeight.has_value());
    // The unknown TFoo line and BtnOk count as control lines too; only PanelHeight is taken out.
    EXPECT_EQ(main.controlLines.size(), 6);
    EXPECT_EQ(panel.PixelsPerInch, 120);

    // The hand-written key survives a refresh untouched.
    panel.IniSection = QStringLiteral("FormPreview.LayoutPanelPreview");
    const QByteArray beforeRefresh = readBytes(file);
    panel.UpdateLayoutSource();
    EXPECT_EQ(readBytes(file), beforeRefresh);
}

// The lambda ends the test names in Ansi or Utf8 instead of a running number, so a failure names
// its encoding.
INSTANTIATE_TEST_SUITE_P(Encodings, NineSectionFile, ::testing::Values(TTextEncoding::Ansi, TTextEncoding::Utf8),
                         [](const auto& info) { return info.param == TTextEncoding::Ansi ? "Ansi" : "Utf8"; });

}  // namespace
}  // namespace zv
