/*
 * Checks how a file extension is resolved to its registered program, how lists of such
 * registrations are filtered and selected from, how a command line is split, and how the check
 * list box toggles. The fixture first points the XDG variables at temporary folders and fills them
 * with desktop entries, association lists and a template, so the expected values in the tests
 * follow from those files. A single lookup reads them through ReadInfo, the list collects many
 * lookups in UpdateItems, and the check list box shows the rows of such a list. Filters are
 * therefore set before UpdateItems is called. The splitting and toggle rule tests need no desktop
 * and run without the fixture.
 */
#include "options/reg_applications.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "options/application_check_list_box.h"
#include "tests/support/scoped_env.h"
#include "tests/support/test_files.h"

namespace zv {
namespace {

using namespace Qt::StringLiterals;

void write(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    test::writeBytes(fileName, bytes);
}

// A data folder holding only the system's MIME database. It lives as long as the process:
// the MIME database keeps the folders it found for a few seconds.
QString mimeOnlyFolder()
{
    // Both statics are initialised once per process. The fixture calls this function for each
    // test, and a second QFile::link would fail because the name "mime" is already taken in the
    // folder.
    static QTemporaryDir folder;
    static const bool linked = QFile::link(u"/usr/share/mime"_s, folder.path() + u"/mime"_s);
    Q_UNUSED(linked);
    return folder.path();
}

// A desktop of its own: programs and associations only from the temporary folders, the MIME
// database the system's.
class XdgFixture : public ::testing::Test {
protected:
    // The variables are set before a test looks anything up. They stay set through m_env until the
    // fixture object is destroyed, after TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        const QString r = m_root.path();
        // HOME is redirected as well because user-dirs.dirs below writes the templates folder
        // relative to $HOME.
        m_env.push_back(std::make_unique<test::ScopedEnv>("HOME", r + u"/home"_s));
        m_env.push_back(std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", r + u"/config"_s));
        m_env.push_back(std::make_unique<test::ScopedEnv>("XDG_CONFIG_DIRS", r + u"/etc"_s));
        m_env.push_back(std::make_unique<test::ScopedEnv>("XDG_DATA_HOME", r + u"/data"_s));
        // Two data folders joined by the colon at the end of "/share:". The test's own folder
        // comes first, the one with the MIME database second.
        m_env.push_back(std::make_unique<test::ScopedEnv>("XDG_DATA_DIRS", r + u"/share:"_s + mimeOnlyFolder()));
        // The German locale selects Name[de], so zv-viewer appears as "Testbetrachter", and type
        // names come out in German, such as "PDF-Dokument".
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        const QString apps = r + u"/data/applications/"_s;
        write(apps + u"zv-viewer.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Test viewer\nName[de]=Testbetrachter\n"
              "Exec=/opt/App Dir/app %f\nMimeType=application/pdf;\n");
        // The id of an entry in a subfolder joins the path with hyphens: kde/zv-editor.desktop
        // becomes kde-zv-editor.desktop, which is how mimeapps.list refers to it below.
        write(apps + u"kde/zv-editor.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=\"/usr/bin/zv editor\" --neu %U %i --zoom=100%%\n"
              "MimeType=text/plain;\n");
        // Files that cannot be read as Desktop Entries name the type that has no program.
        QDir().mkpath(apps + u"aa-folder.desktop"_s);
        // The byte 0xE4 followed by "r" is not valid UTF-8, the encoding of desktop entries, so
        // image/png gets no program from this file.
        write(apps + u"ab-latin1.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=B\xe4r\nExec=baer %f\nMimeType=image/png;\n");
        write(apps + u"ac-nogroup.desktop"_s, "Type=Application\nExec=nogroup %f\nMimeType=image/png;\n");
        // A readable file of the same id in a later folder is used in their place.
        write(r + u"/share/applications/ac-nogroup.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=Gif\nExec=gifview\\s--x a\\\\b %f\nMimeType=image/gif;\n");
        // A second program for application/pdf, which makes the count of programs for .pdf two. It
        // is also the program of image/jpeg, on which the duplicate filter is tested.
        write(r + u"/share/applications/zv-sys.desktop"_s,
              "[Desktop Entry]\nType=Application\nName=System\nExec=sys %u\nMimeType=application/pdf;image/jpeg;\n");
        // The first default for PDF names an entry that is not installed, so the lookup has to go
        // on to zv-viewer.desktop. BMP gets its program from the added associations alone, as no
        // desktop entry here claims it.
        write(r + u"/config/mimeapps.list"_s,
              "[Default Applications]\napplication/pdf=missing.desktop;zv-viewer.desktop;\n"
              "text/plain=kde-zv-editor.desktop\n"
              "[Added Associations]\nimage/bmp=zv-sys.desktop\n");
        // A list's removals leave the lists before it alone.
        write(r + u"/etc/mimeapps.list"_s, "[Removed Associations]\nimage/bmp=zv-sys.desktop\n");
        // The first name of this list, in lower case, gives the file name zvtest-mimeapps.list
        // written next.
        m_env.push_back(std::make_unique<test::ScopedEnv>("XDG_CURRENT_DESKTOP", u"ZVTEST:GNOME"_s));
        write(r + u"/config/zvtest-mimeapps.list"_s,
              "[Default Applications]\nimage/x-portable-pixmap=zv-viewer.desktop\n");
        // With HOME set above, this resolves to the folder home/Vorlagen below the root, where
        // templatePdf() places its file. The two must stay in step.
        write(r + u"/config/user-dirs.dirs"_s, "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
        write(templatePdf(), "%PDF-1.4\n");
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QString templatePdf() const { return m_root.path() + u"/home/Vorlagen/Brief.pdf"_s; }

    // Declared before m_env, so it is destroyed after it: the environment entries go while the
    // folder they name still exists.
    QTemporaryDir m_root;
    std::vector<std::unique_ptr<test::ScopedEnv>> m_env;
};

TEST_F(XdgFixture, ReadsAnExtensionFromTheDesktopsRegistrations)
{
    TRegApplicationInfo info;
    ASSERT_TRUE(info.ReadInfo(u".pdf"_s));
    EXPECT_EQ(info.ApplIntern(), u"zv-viewer.desktop"_s);  // the first installed default
    EXPECT_EQ(info.ApplName(), u"PDF-Dokument"_s);          // the type's name, not the program's
    EXPECT_EQ(info.ApplType(), u'D');
    // The two are zv-viewer.desktop and zv-sys.desktop; the default missing.desktop is not
    // counted.
    EXPECT_EQ(info.OpenWithProgidsCount(), 2);
    EXPECT_TRUE(info.CmdOpen().CmdExists);
    // A template alone does not make a "New" command. It shows up in the ShellNew line below,
    // while the caption is filled in either way.
    EXPECT_FALSE(info.CmdNew().CmdExists);
    EXPECT_EQ(info.CmdNew().Caption, u"New"_s);
    EXPECT_FALSE(info.IconFile().isEmpty());

    QStringList lines;
    info.GetApplProperties(lines);
    const QStringList expected{
        u"Caption: \tPDF-Dokument"_s,
        u"Name: \tzv-viewer.desktop"_s,
        u"Fileextension: \t.pdf"_s,
        u"CLSID: \t"_s,
        u"Progids: \t2"_s,
        u"Iconfile: \t"_s + info.IconFile(),
        u"ShellNew: \tFileName = "_s + templatePdf(),
        QString(),
        u"Deafult Cmd: \tOpen"_s,
        QString(),
        u"Command Testbetrachter (Open)"_s,
        // An unquoted path with blanks that names no file splits at its first blank.
        u"Application: \t/opt/App"_s,
        u"Parameter: \tDir/app %1"_s,
        u"DDE: \tNo"_s,
    };
    // The whole list is compared, so the order of the lines and the empty separator lines are part
    // of the expectation.
    EXPECT_EQ(lines, expected);

    // The same object is read again, so nothing of the .pdf entry may remain. The empty
    // ShellNewValue below shows that the PDF template is gone.
    ASSERT_TRUE(info.ReadInfo(u".txt"_s));
    EXPECT_EQ(info.ApplIntern(), u"kde-zv-editor.desktop"_s);  // id of a file in a subfolder
    // The quotes keep the blank inside the program path and are then dropped. In the rest of the
    // line %U becomes %1 and %% becomes a single percent sign.
    EXPECT_EQ(info.CmdOpen().ApplExe, u"/usr/bin/zv editor"_s);
    EXPECT_EQ(info.CmdOpen().Param, u"--neu %1 --zoom=100%"_s);  // %i goes
    EXPECT_TRUE(info.ShellNewValue().isEmpty());

    // The current desktop's own list names a default that no Desktop Entry claims.
    ASSERT_TRUE(info.ReadInfo(u".ppm"_s));
    EXPECT_EQ(info.ApplIntern(), u"zv-viewer.desktop"_s);

    // The value escapes of an Exec line are undone before it is split.
    ASSERT_TRUE(info.ReadInfo(u".gif"_s));
    EXPECT_EQ(info.ApplIntern(), u"ac-nogroup.desktop"_s);
    EXPECT_EQ(info.CmdOpen().ApplExe, u"gifview"_s);
    // The file holds gifview\s--x a\\b %f. The escape \s turns into a blank and the double
    // backslash into one, which gives gifview --x a\b %f, and only then is the text split at the
    // first blank.
    EXPECT_EQ(info.CmdOpen().Param, u"--x a\\b %1"_s);

    // A templates folder pointed at the home folder is turned off.
    write(m_root.path() + u"/home/Brief.pdf"_s, "%PDF-1.4\n");
    // Brief.pdf now also lies directly in the home folder, so it would be found if that folder
    // were searched for templates. The trailing slash must not hide that the path is the home
    // folder.
    write(m_root.path() + u"/config/user-dirs.dirs"_s, "XDG_TEMPLATES_DIR=\"$HOME/\"\n");
    ASSERT_TRUE(info.ReadInfo(u".pdf"_s));
    EXPECT_TRUE(info.ShellNewValue().isEmpty());
    EXPECT_TRUE(info.ShellNewData().isEmpty());
}

// Unreadable desktop files are skipped: the type they name stays without a program. A type
// without a program of its own takes that of its parent type; a program added in the user's
// list is kept though a later list removes it.
TEST_F(XdgFixture, TypesWithoutProgramAndUnknownExtensions)
{
    // An empty progId stands for a type without a program; the loop derives the expected CmdExists
    // and program count from it.
    struct Case {
        QString ext;
        bool exists;
        QString name;
        QChar type;
        QString progId;
    };
    // Most expected names are asked of the same MIME database, so they follow the wording of the
    // system the test runs on.
    const QMimeDatabase db;
    // Two unreadable entries claim image/png, hence no program for .png. HTML and C sources are
    // kinds of text/plain and so take its editor; .HTM shows that upper case is accepted.
    const Case cases[] = {
        {u".png"_s, true, u"PNG-Dokument"_s, u'D', {}},
        {u".html"_s, true, db.mimeTypeForName(u"text/html"_s).comment(), u'W', u"kde-zv-editor.desktop"_s},
        {u".HTM"_s, true, db.mimeTypeForName(u"text/html"_s).comment(), u'W', u"kde-zv-editor.desktop"_s},
        {u".c"_s, true, db.mimeTypeForName(u"text/x-csrc"_s).comment(), u'D', u"kde-zv-editor.desktop"_s},
        {u".bmp"_s, true, db.mimeTypeForName(u"image/bmp"_s).comment(), u'D', u"zv-sys.desktop"_s},
        {u".zvkeintyp"_s, false, QString(), u'D', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext.toStdString());
        TRegApplicationInfo info;
        EXPECT_EQ(info.ReadInfo(c.ext), c.exists);
        EXPECT_EQ(info.InfoExists(), c.exists);
        EXPECT_EQ(info.ApplIntern(), c.progId);
        EXPECT_EQ(info.ApplName(), c.name);
        EXPECT_EQ(info.ApplType(), c.type);
        EXPECT_EQ(info.CmdOpen().CmdExists, !c.progId.isEmpty());
        // A known type without a program still carries the caption "Open", although CmdExists is
        // false.
        if (c.exists && c.progId.isEmpty()) {
            EXPECT_EQ(info.CmdOpen().Caption, u"Open"_s);
        }
        // A program inherited from the parent type counts like one of its own, so .html and .c
        // report one.
        EXPECT_EQ(info.OpenWithProgidsCount(), c.progId.isEmpty() ? 0 : 1);
        if (!c.exists) {
            QStringList lines;
            info.GetApplProperties(lines);
            EXPECT_EQ(lines, QStringList{u"(Key \".zvkeintyp\" is undefined)"_s});
        }
    }
}

TEST_F(XdgFixture, ListFilters)
{
    struct Case {
        const char* what;
        bool onlyAppl, onlyDefault, ignoreDuplicates;
        QStringList include, ignore;
        QStringList mustHave, mustNotHave;
        QStringList progIds;  // programs that must be listed
    };
    // The fixture has one template, a PDF. With onlyDefault set .pdf therefore stays, while .txt
    // is dropped although it has a program. With onlyDefault off a program is enough, and .png,
    // which has none, is still left out.
    const Case cases[] = {
        {"with a template only", true, true, true, {}, {}, {u".pdf"_s}, {u".txt"_s, u".jpg"_s, u".png"_s}, {}},
        {"with a program", true, false, true, {}, {}, {u".pdf"_s}, {u".png"_s},
         {u"kde-zv-editor.desktop"_s, u"zv-sys.desktop"_s}},
        {"included and ignored", true, true, true, {u".png"_s, u".zip"_s, u".pdf"_s}, {u".PDF"_s},
         {u".png"_s, u".zip"_s}, {u".pdf"_s}, {}},
        {"every type", false, true, true, {}, {}, {u".png"_s, u".pdf"_s, u".zip"_s}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRegApplicationList list;
        list.SetOnlyAppl(c.onlyAppl);
        list.SetOnlyDefault(c.onlyDefault);
        list.SetIgnoreDuplicates(c.ignoreDuplicates);
        // Included extensions are listed even if the filters would drop them, as .png and .zip
        // show. The ignore list wins over the include list and disregards case: ".PDF" removes the
        // included ".pdf".
        list.SetIncludeExtensions(c.include);
        list.SetIgnoreExtensions(c.ignore);
        list.UpdateItems();
        for (const QString& ext : c.mustHave)
            EXPECT_TRUE(list.Extensions().contains(ext)) << ext.toStdString();
        for (const QString& ext : c.mustNotHave)
            EXPECT_FALSE(list.Extensions().contains(ext)) << ext.toStdString();
        for (const QString& id : c.progIds)
            EXPECT_TRUE(list.ApplIntern().contains(id)) << id.toStdString();
        // The lists run in parallel: one index names the same entry in all of them, which the
        // lookups by indexOf below rely on.
        EXPECT_EQ(list.ApplNames().size(), list.Extensions().size());
        EXPECT_EQ(list.ApplIntern().size(), list.Extensions().size());
        EXPECT_EQ(list.IconSmallList().size(), list.Extensions().size());
        EXPECT_EQ(list.IconLargeList().size(), list.Extensions().size());
        const qsizetype png = list.Extensions().indexOf(u".png"_s);
        if (png >= 0) {
            EXPECT_EQ(list.ApplNames()[png], u"PNG-Dokument"_s);
        }
    }

    // Extensions of one file type are listed once unless duplicates are wanted; distinct
    // types that share a program are all listed.
    const QStringList jpeg{u".jpe"_s, u".jpeg"_s, u".jpg"_s};
    auto jpegCount = [&jpeg](const TRegApplicationList& list) {
        return std::count_if(jpeg.begin(), jpeg.end(),
                             [&list](const QString& ext) { return list.Extensions().contains(ext); });
    };
    TRegApplicationList list;
    list.SetOnlyDefault(false);
    list.UpdateItems();
    // One without a call to SetIgnoreDuplicates, so leaving out duplicates is the default of a new
    // list.
    EXPECT_EQ(jpegCount(list), 1);
    for (const QString& ext : {u".pdf"_s, u".ppm"_s}) {  // both open in zv-viewer
        const qsizetype i = list.Extensions().indexOf(ext);
        ASSERT_GE(i, 0) << ext.toStdString();
        EXPECT_EQ(list.ApplIntern()[i], u"zv-viewer.desktop"_s);
    }
    list.SetIgnoreDuplicates(false);
    list.UpdateItems();
    // The extensions come from the system's MIME database, so the test asks for at least two and
    // not for exactly three.
    EXPECT_GE(jpegCount(list), 2);
}

TEST_F(XdgFixture, SelectionByIndexAndExtension)
{
    TRegApplicationList list;
    list.SetOnlyDefault(false);
    list.UpdateItems();
    EXPECT_EQ(list.RegApplIndex(), -1);
    // Given without a dot and in upper case, the extension is brought to the form ".pdf" before it
    // is looked up.
    list.SetFileExt(u"PDF"_s);
    ASSERT_GE(list.RegApplIndex(), 0);
    EXPECT_EQ(list.FileExt(), u".pdf"_s);
    EXPECT_EQ(list.RegApplInfo().ApplIntern(), u"zv-viewer.desktop"_s);

    const int selected = list.RegApplIndex();
    // The size is one past the last valid index. Such an index is ignored and the earlier
    // selection stays, unlike an unknown extension below, which clears it.
    list.SetRegApplIndex(int(list.Extensions().size()));
    EXPECT_EQ(list.RegApplIndex(), selected);
    EXPECT_EQ(list.FileExt(), u".pdf"_s);

    list.SetFileExt(u".zvkeintyp"_s);
    EXPECT_EQ(list.RegApplIndex(), -1);
    EXPECT_TRUE(list.FileExt().isEmpty());
    EXPECT_TRUE(list.RegApplInfo().Extension().isEmpty());

    // Changing a filter rebuilds only with AutoUpdateItems.
    const qsizetype count = list.Extensions().size();
    list.SetOnlyDefault(true);
    EXPECT_EQ(list.Extensions().size(), count);
    list.SetAutoUpdateItems(true);
    // OnlyDefault is already true from the call above, so it is first turned off. Turning it on
    // again is then a real change that rebuilds the list to fewer entries.
    list.SetOnlyDefault(false);
    list.SetOnlyDefault(true);
    EXPECT_LT(list.Extensions().size(), count);
}

TEST(SplitCommandLineTest, ProgramAndParameters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.path() + u"/App Dir/app"_s;
    // The file must really exist: an unquoted path with a blank is kept whole only if it names a
    // file. "/opt/App Dir/app %1" in the table names none and splits after /opt/App.
    write(program, "#!/bin/sh\n");
    struct Case {
        QString text, program, params;
    };
    // Besides a blank, a comma ends the program, and ".exe" does so for a path with blanks. Quotes
    // around a parameter are removed and surplus blanks dropped: "app,-x  %1 " gives app and "-x
    // %1".
    const Case cases[] = {
        {u"/usr/bin/okular"_s, u"/usr/bin/okular"_s, QString()},
        {u"okular %1"_s, u"okular"_s, u"%1"_s},
        {u"\"/opt/My App/app\" -p \"%1\""_s, u"/opt/My App/app"_s, u"-p %1"_s},
        {u"app,-x  %1 "_s, u"app"_s, u"-x %1"_s},
        {u"C:\\Program Files\\App\\app.exe /p %1"_s, u"C:\\Program Files\\App\\app.exe"_s, u"/p %1"_s},
        {u"/opt/App Dir/app %1"_s, u"/opt/App"_s, u"Dir/app %1"_s},
        {program + u" --neu %1"_s, program, u"--neu %1"_s},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QString p, a;
        SplitCommandLine(c.text, p, a);
        EXPECT_EQ(p, c.program);
        EXPECT_EQ(a, c.params);
    }
}

TEST(ApplicationCheckListBoxTest, ToggleRules)
{
    using S = TCheckBoxState;
    struct Case {
        S from;
        bool allowGrayed;
        S to;
    };
    // With the grayed state allowed the cycle is unchecked, grayed, checked, unchecked. Without it
    // a grayed box, which code can still set, goes to checked.
    const Case cases[] = {
        {S::cbUnchecked, false, S::cbChecked}, {S::cbUnchecked, true, S::cbGrayed},
        {S::cbChecked, true, S::cbUnchecked},  {S::cbGrayed, true, S::cbChecked},
        {S::cbGrayed, false, S::cbChecked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextCheckState(c.from, c.allowGrayed), c.to);
}

TEST_F(XdgFixture, CheckListBoxStatesAndUserToggles)
{
    TApplicationCheckListBox box;
    // The spies are connected before the first UpdateItems, otherwise its signal would be missed.
    QSignalSpy updated(&box, &TApplicationCheckListBox::AfterUpdateItems);
    QSignalSpy clicked(&box, &TApplicationCheckListBox::OnClickCheck);
    box.ApplInfos().SetOnlyDefault(false);
    box.UpdateItems();
    EXPECT_EQ(updated.count(), 1);
    ASSERT_GE(box.count(), 2);
    EXPECT_EQ(box.item(0)->text(), box.ApplInfos().ApplNames()[0]);

    // Set from code: no signal.
    box.SetState(1, TCheckBoxState::cbGrayed);
    EXPECT_EQ(box.GetState(1), TCheckBoxState::cbGrayed);
    EXPECT_FALSE(box.GetChecked(1));
    box.SetChecked(0, true);
    EXPECT_TRUE(box.GetChecked(0));
    // The count is one past the last row. Such a row reads as unchecked and enabled.
    EXPECT_EQ(box.GetState(box.count()), TCheckBoxState::cbUnchecked);
    EXPECT_TRUE(box.GetItemEnabled(box.count()));
    EXPECT_EQ(clicked.count(), 0);

    box.resize(300, 200);
    // Shown with a fixed size so that the rows are laid out and the mouse positions below fall on
    // them.
    box.show();
    box.setCurrentRow(0);
    // Row 0 was checked from code above, so the first press unchecks it. After grayed is allowed,
    // the second press leads from unchecked to grayed.
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.GetState(0), TCheckBoxState::cbUnchecked);
    box.SetAllowGrayed(true);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.GetState(0), TCheckBoxState::cbGrayed);
    EXPECT_EQ(clicked.count(), 2);

    // A click into the check box column toggles; one on the text does not.
    const QRect row1 = box.visualRect(box.model()->index(1, 0));
    // Half the check box width lies inside the column. Row 1 was set to grayed above, so the click
    // takes it to checked.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(row1.left() + box.CheckBoxWidth() / 2, row1.center().y()));
    EXPECT_EQ(box.GetState(1), TCheckBoxState::cbChecked);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(row1.right() - 2, row1.center().y()));
    EXPECT_EQ(box.GetState(1), TCheckBoxState::cbChecked);
    EXPECT_EQ(clicked.count(), 3);
    // The signal's first argument is the row that was toggled.
    EXPECT_EQ(clicked.last().first().toInt(), 1);

    // Disabled items are not toggled.
    box.SetItemEnabled(1, false);
    EXPECT_FALSE(box.GetItemEnabled(1));
    box.setCurrentRow(1);
    QTest::keyClick(&box, Qt::Key_Space);
    // The same point toggled the row before; now neither the key nor the click changes the state
    // or adds a signal.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(row1.left() + box.CheckBoxWidth() / 2, row1.center().y()));
    EXPECT_EQ(box.GetState(1), TCheckBoxState::cbChecked);
    EXPECT_EQ(clicked.count(), 3);
}

}  // namespace
}  // namespace zv
