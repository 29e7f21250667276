/*
 * Runs the pick lists of database fields through loading, searching, adding, renaming and saving
 * on a SQLite database. Local lists live as text in the table itemlists, global ones as .itm files
 * in the common folder, and some styles generate their entries on opening. The tests therefore put
 * fields and stored lists in place first, call f.open() to load them, and then work on the
 * TFieldAttr. To play a second workstation they change the table or file directly, behind the back
 * of the loaded list. Change announcements and dialogs are recorded and checked along with the
 * contents.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "database/adaptable_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "foundation/ansi_codec.h"
#include "foundation/ze_error.h"
#include "tests/database/fields_support.h"

namespace zv {
namespace {

using test::Engine;
using test::fieldValues;

// UTF-8 byte order mark. A saved global list starts with it; a list being read may lack it.
const QByteArray kBom("\xEF\xBB\xBF");

// Holds the database with its scripted user interface, and collects in "changed" the name of the
// field for each announced list change, in order.
class FieldsPickLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a
        // database that is not ready.
        ASSERT_TRUE(f.ready());
        f.db->AfterPickListChanged = [this](TAdaptableDatabase*, TFieldAttr* field) { changed.append(field->FieldName); };
    }

    // Dereferences the lookup result without a check, so the name has to be that of an existing
    // field.
    TFieldAttr& field(const QString& name) { return *f.db->FieldAttrs()->GetDBFieldByName(name); }
    // GlobalList moves the list out of the table into the file "<name>.itm" of the common folder.
    void addGlobal(const QString& name, TDbEditStyle style)
    {
        TFieldDefValues v = fieldValues(name, style);
        v.GlobalList = true;
        f.addField(v);
    }

    test::FieldsFixture f{Engine::SQLite};
    QStringList changed;
};

TEST_F(FieldsPickLists, GlobalFileReadAnsiOrUtf8AndWrittenUtf8WithBackup)
{
    addGlobal(QStringLiteral("ort"), dbesCombo);
    addGlobal(QStringLiteral("stadt"), dbesCombo);
    addGlobal(QStringLiteral("land"), dbesCombo);
    // In the ANSI bytes the umlauts are single bytes that do not form valid UTF-8, which is how
    // this file differs from "land.itm", also without a mark.
    const QByteArray ansi = toAnsi(QStringLiteral("Köln\r\nMünchen=-1,clWindowText,clWindow,0,0,Süd#13#10Bayern,0,0\r\n"));
    test::writeBytes(f.commonFile(QStringLiteral("ort.itm")), ansi);
    test::writeBytes(f.commonFile(QStringLiteral("stadt.itm")), kBom + QStringLiteral("Köln\nMünchen").toUtf8());
    // UTF-8 without mark, as a Linux editor writes it
    test::writeBytes(f.commonFile(QStringLiteral("land.itm")), QStringLiteral("Österreich\nSchweiz\n").toUtf8());
    // Opening reads the lists, so the three files have to be written before this.
    f.open();

    TFieldAttr& ort = field(QStringLiteral("ort"));
    EXPECT_EQ(ort.PickItems.Texts(), (QStringList{QStringLiteral("Köln"), QStringLiteral("München")}));
    EXPECT_TRUE(ort.ExtendedItems);
    // The search ignores case. "Description" returns the hint of the entry found, with the stored
    // #13#10 turned into a single line feed.
    EXPECT_EQ(ort.PickListFindItem(QStringLiteral("münchen"), smExact, false, QStringLiteral("Description")),
              QStringLiteral("Süd\nBayern"));
    EXPECT_EQ(field(QStringLiteral("stadt")).PickItems.Texts(),
              (QStringList{QStringLiteral("Köln"), QStringLiteral("München")}));
    EXPECT_EQ(field(QStringLiteral("land")).PickItems.Texts(),
              (QStringList{QStringLiteral("Österreich"), QStringLiteral("Schweiz")}));

    // Saving rewrites the ANSI file as UTF-8 with mark, keeps the properties of "München" and ends
    // each line with CR LF, the last one included.
    ort.SavePickItems();
    EXPECT_EQ(test::readBytes(f.commonFile(QStringLiteral("ort.itm"))),
              kBom + QStringLiteral("Köln\r\nMünchen=-1,clWindowText,clWindow,0,0,Süd#13#10Bayern,0,0\r\n").toUtf8());
    // The backup holds the former bytes unchanged, still in ANSI; the lock file must be gone once
    // saving is done.
    EXPECT_EQ(test::readBytes(f.commonFile(QStringLiteral("ort.~itm"))), ansi);
    EXPECT_FALSE(QFileInfo::exists(f.commonFile(QStringLiteral("ort.itm.lock"))));

    // A folder that is not there is no busy list: the message names the file.
    f.config.CommonFilesPath = f.dir.filePath(QStringLiteral("fehlt")) + u'/';
    try {
        // The second argument asks for saving, which is what fails here; without it the folder
        // would not matter.
        ort.PickListAddItem(QStringLiteral("Ulm"), true, nullptr, false);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Auswahlliste \"%1\" konnte nicht gespeichert werden.")
                                   .arg(f.dir.filePath(QStringLiteral("fehlt/ort.itm"))));
    }
}

TEST_F(FieldsPickLists, LocalRowMissingLoadsEmptyAndSaveAppendsIt)
{
    f.addField(fieldValues(QStringLiteral("status"), dbesCombo));
    f.open();
    TFieldAttr& status = field(QStringLiteral("status"));
    // A field without a stored row is no error: the list is empty and can be filled and saved.
    EXPECT_EQ(status.PickItems.Count(), 0);
    status.PickItems.Add(QStringLiteral("offen"));
    status.PickItems.Add(QStringLiteral("zu"));
    status.SavePickItems();
    // Unlike the global file, the stored text has no line break after the last entry.
    EXPECT_EQ(f.localList(QStringLiteral("status")), QStringLiteral("offen\r\nzu"));
    // Saving an empty list has to overwrite the old text, or the removed entries would return with
    // the next load.
    status.PickItems.Clear();
    status.SavePickItems();
    EXPECT_EQ(f.localList(QStringLiteral("status")), QString());
}

TEST_F(FieldsPickLists, BadLineIsShownOnceAndTheRestLoads)
{
    f.addField(fieldValues(QStringLiteral("status"), dbesCombo));
    // "B=1,2" carries two values where at least six are needed. The lines around it are valid and
    // must survive it.
    f.addLocalList(QStringLiteral("status"), QStringLiteral("A\r\nB=1,2\r\nC=-1,clWindowText,clWindow,1,0,,0,0\r\nD"));
    // The message appears while the lists are loading, so its answer has to be ready before
    // open().
    f.ui.answer(mrOk);
    f.open();
    TFieldAttr& status = field(QStringLiteral("status"));
    EXPECT_EQ(status.PickItems.Texts(),
              (QStringList{QStringLiteral("A"), QStringLiteral("B=1,2"), QStringLiteral("C"), QStringLiteral("D")}));
    // The unreadable line stays as plain text, whole and with its "=", and gets no item object, so
    // its text is not lost.
    EXPECT_EQ(status.PickItems.Objects(1), nullptr);
    ASSERT_NE(status.GetPickItemEx(QStringLiteral("c")), nullptr);
    EXPECT_TRUE(status.GetPickItemEx(QStringLiteral("c"))->Bold);
    // "A" is in the list but has no properties, so there is no item to return; null does not mean
    // that the entry is absent.
    EXPECT_EQ(status.GetPickItemEx(QStringLiteral("A")), nullptr);
    ASSERT_EQ(f.ui.dialogs().size(), 1u);
    EXPECT_TRUE(f.ui.dialogs().at(0).text.startsWith(QStringLiteral("Auswahlliste \"status\", Wert \"B=1,2\"\n")))
        << f.ui.dialogs().at(0).text.toStdString();
}

TEST_F(FieldsPickLists, AddingEntries)
{
    // "added" is the expected return value and "after" the whole list in its final order. The two
    // are independent: an empty tree entry returns true and leaves the list as it was.
    struct Case {
        const char* name;
        TDbEditStyle style;
        QStringList before;
        const char* item;
        bool added;
        QStringList after;
    };
    // Adding "Kunden\Meier" to an empty tree list yields both entries, because a missing parent is
    // inserted as well.
    const QStringList kunden{QStringLiteral("Kunden"), QStringLiteral("Kunden\\Meier")};
    // Tree input loses its outer and doubled backslashes first: "\Kunden\Meier\" becomes
    // "Kunden\Meier". Blank input is trimmed to nothing, which a combo list takes as an empty
    // entry in first place. Entries equal except for case count as present, and the placeholder
    // "(*Alle*)" is refused.
    const Case cases[] = {
        {"tree, slashes trimmed", dbesTreeCombo, {}, "\\Kunden\\Meier\\", true, kunden},
        {"tree, double backslash", dbesTreeCombo, {QStringLiteral("Kunden")}, "Kunden\\\\Meier", true, kunden},
        {"tree, sorted as paths", dbesTreeCombo, {QStringLiteral("B")}, "A\\B", true,
         {QStringLiteral("A"), QStringLiteral("A\\B"), QStringLiteral("B")}},
        {"tree, empty", dbesTreeComboList, {QStringLiteral("A")}, "  ", true, {QStringLiteral("A")}},
        {"combo, empty", dbesCombo, {QStringLiteral("A")}, " \t", true, {QString(), QStringLiteral("A")}},
        {"combo, sorted", dbesComboList, {QStringLiteral("b")}, "A", true, {QStringLiteral("A"), QStringLiteral("b")}},
        {"combo, present", dbesCombo, {QStringLiteral("Meier")}, "meier", false, {QStringLiteral("Meier")}},
        {"combo, placeholder", dbesCombo, {}, "(*Alle*)", false, {}},
        {"not editable", dbesCombo, {}, "x", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last row differs only in its field name: a list for "username" takes no new entries,
        // whatever the style.
        const QString name = QString::fromUtf8(c.name) == u"not editable" ? QStringLiteral("username")
                                                                           : QStringLiteral("liste");
        // Each row gets a field object of its own, built directly and not taken from the database,
        // so no row sees the entries of another.
        TFieldAttr list(f.db.get(), 0, name, {}, {}, {}, true, false, false, false, false, false, c.style, {}, {}, {},
                        {}, {}, 0, slsoAscend);
        // These go straight into PickItems and so bypass the trimming, parent and duplicate
        // handling under test.
        for (const QString& entry : c.before)
            list.PickItems.Add(entry);
        // No saving, no template item and no message about an existing entry.
        EXPECT_EQ(list.PickListAddItem(QString::fromUtf8(c.item), false, nullptr, false), c.added);
        EXPECT_EQ(list.PickItems.Texts(), c.after);
    }
    // The duplicate "meier" above was turned down silently, because the last argument was false.
    EXPECT_TRUE(f.ui.dialogs().empty());
    // None of the calls asked for saving, so nothing is stored under this name.
    EXPECT_EQ(f.localList(QStringLiteral("liste")), QStringLiteral("<none>"));

    // An existing entry is reported only when asked; a template with properties is attached.
    TFieldAttr combo(f.db.get(), 0, QStringLiteral("liste"), {}, {}, {}, true, false, false, false, false, false,
                     dbesCombo, {}, {}, {}, {}, {}, 0, slsoAscend);
    combo.PickItems.Add(QStringLiteral("Meier"));
    f.ui.answer(mrOk);
    EXPECT_FALSE(combo.PickListAddItem(QStringLiteral("MEIER"), false, nullptr, true));
    ASSERT_EQ(f.ui.dialogs().size(), 1u);
    // The message quotes the text as typed, "MEIER", not the existing entry "Meier".
    EXPECT_EQ(f.ui.dialogs().at(0).text, QStringLiteral("\"MEIER\" ist bereits vorhanden."));
    TPickItemEx warn;
    // A status other than 0 is enough to give the template extended properties; a template with
    // defaults alone would have nothing to attach.
    warn.Status = 1;
    EXPECT_TRUE(combo.PickListAddItem(QStringLiteral("Alt"), false, &warn, false));
    EXPECT_TRUE(combo.ExtendedItems);
    ASSERT_NE(combo.GetPickItemEx(QStringLiteral("alt")), nullptr);
    // The attached item carries the path of the new entry, although the template's own path was
    // never set.
    EXPECT_EQ(combo.GetPickItemEx(QStringLiteral("alt"))->FullPath, QStringLiteral("Alt"));
}

// Another workstation changes the stored list after this one read it: adding with saving takes
// the store's lock, reloads and keeps the other entry.
TEST_F(FieldsPickLists, AddingWithSaveKeepsWhatOthersStored)
{
    f.addField(fieldValues(QStringLiteral("lokal"), dbesCombo));
    addGlobal(QStringLiteral("global"), dbesCombo);
    f.addLocalList(QStringLiteral("lokal"), QStringLiteral("A"));
    test::writeBytes(f.commonFile(QStringLiteral("global.itm")), "A\r\n");
    f.open();
    // Goes past the field object, so the loaded list still holds only "A". Without a WHERE the
    // statement changes every row of the table; the one added here belongs to "lokal".
    f.db->Connection().ExecSQL(QStringLiteral("UPDATE itemlists SET itmlist='A\r\nB'"));
    test::writeBytes(f.commonFile(QStringLiteral("global.itm")), "A\r\nB\r\n");

    // "C" joins the reloaded "A" and "B". Writing the list as first loaded would give "A, C" and
    // lose the other workstation's "B".
    EXPECT_TRUE(field(QStringLiteral("lokal")).PickListAddItem(QStringLiteral("C"), true, nullptr, true));
    EXPECT_EQ(f.localList(QStringLiteral("lokal")), QStringLiteral("A\r\nB\r\nC"));
    EXPECT_TRUE(field(QStringLiteral("global")).PickListAddItem(QStringLiteral("C"), true, nullptr, true));
    EXPECT_EQ(test::readBytes(f.commonFile(QStringLiteral("global.itm"))), kBom + "A\r\nB\r\nC\r\n");
    // One announcement for each add, even though each of them both reloads and changes the list.
    EXPECT_EQ(changed, (QStringList{QStringLiteral("lokal"), QStringLiteral("global")}));
    // The lock on the table must not outlive the call, or other workstations would stay shut out.
    EXPECT_FALSE(f.db->Connection().InTransaction());

    // Someone stored the same entry meanwhile: not added, the change is announced.
    f.db->Connection().ExecSQL(QStringLiteral("UPDATE itemlists SET itmlist='A\r\nB\r\nC\r\nD'"));
    // Emptied so that the next check sees only the announcement of the following call.
    changed.clear();
    EXPECT_FALSE(field(QStringLiteral("lokal")).PickListAddItem(QStringLiteral("d"), true, nullptr, false));
    EXPECT_EQ(changed, QStringList{QStringLiteral("lokal")});
    // The refused add still leaves the reloaded list behind: "A", "B", "C" and the other
    // workstation's "D". The typed "d" matches it without regard to case.
    EXPECT_EQ(field(QStringLiteral("lokal")).PickItems.Count(), 4);

    // A mass import neither reloads nor announces: the import's list is written as it stands.
    f.config.ImpSpeedUp = true;
    // Serves as a marker: had the list been reloaded, "X" would be in the result. Instead it is
    // overwritten by the four loaded entries plus "E".
    f.db->Connection().ExecSQL(QStringLiteral("UPDATE itemlists SET itmlist='X'"));
    changed.clear();
    EXPECT_TRUE(field(QStringLiteral("lokal")).PickListAddItem(QStringLiteral("E"), true, nullptr, false));
    EXPECT_EQ(f.localList(QStringLiteral("lokal")), QStringLiteral("A\r\nB\r\nC\r\nD\r\nE"));
    EXPECT_TRUE(changed.isEmpty());
}

TEST_F(FieldsPickLists, RenamingTreeEntries)
{
    // The third argument is the caption. The message further down names the list "Projekt" by it,
    // not by the field name "projekt".
    f.addField(fieldValues(QStringLiteral("projekt"), dbesTreeCombo, QStringLiteral("Projekt")));
    f.addLocalList(QStringLiteral("projekt"),
                   QStringLiteral("Kunden\r\nKunden\\Meier\r\nKunden\\Müller\r\nLieferanten"));
    f.open();
    TFieldAttr& projekt = field(QStringLiteral("projekt"));
    // Renaming a parent replaces the first level in its children too: "Kunden\Meier" becomes
    // "Klienten\Meier". "Lieferanten" lies outside that branch and stays.
    projekt.PickListEditItem(0, QStringLiteral("Klienten"), true);
    const QStringList renamed{QStringLiteral("Klienten"), QStringLiteral("Klienten\\Meier"),
                              QStringLiteral("Klienten\\Müller"), QStringLiteral("Lieferanten")};
    EXPECT_EQ(projekt.PickItems.Texts(), renamed);
    EXPECT_EQ(f.localList(QStringLiteral("projekt")), renamed.join(QStringLiteral("\r\n")));
    EXPECT_EQ(changed, QStringList{QStringLiteral("projekt")});

    // Another workstation renamed an entry meanwhile: a rename applies to the stored list and keeps
    // that change.
    f.db->Connection().ExecSQL(QStringLiteral("UPDATE itemlists SET itmlist='Kunden\r\nLieferanten'"));
    // Index 3 is "Lieferanten" in the loaded list, but the stored list has it at index 1. The
    // entry is therefore looked up by its text after the reload, not by its position. The
    // "Klienten" entries were saved earlier and are gone from the store, so they are not brought
    // back.
    projekt.PickListEditItem(3, QStringLiteral("Händler"), true);
    EXPECT_EQ(f.localList(QStringLiteral("projekt")), QStringLiteral("Händler\r\nKunden"));

    // The entry to rename is gone from the store: nothing is renamed, the change is announced.
    f.db->Connection().ExecSQL(QStringLiteral("UPDATE itemlists SET itmlist='Kunden'"));
    changed.clear();
    try {
        // Index 0 is now "Händler", which the store no longer holds.
        projekt.PickListEditItem(0, QStringLiteral("Lieferanten"), true);
        ADD_FAILURE() << "rename of an entry removed meanwhile";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Die Auswahlliste \"Projekt\" wurde zwischenzeitlich aktualisiert. "
                                              "Klicken Sie bitte auf OK, um den Vorgang zu wiederholen."));
    }
    EXPECT_EQ(changed, QStringList{QStringLiteral("projekt")});
    EXPECT_EQ(f.localList(QStringLiteral("projekt")), QStringLiteral("Kunden"));
    // After the error the field already shows the stored list, so the user repeats the step on
    // current entries.
    EXPECT_EQ(projekt.PickItems.Texts(), QStringList{QStringLiteral("Kunden")});
    // The failing path has to end the transaction as well, not only the successful one.
    EXPECT_FALSE(f.db->Connection().InTransaction());
}

TEST_F(FieldsPickLists, TreeEntriesFoundByTheirPathWhateverTheOrder)
{
    f.addField(fieldValues(QStringLiteral("projekt"), dbesTreeCombo));
    f.addLocalList(QStringLiteral("projekt"), QStringLiteral("Kunden\r\nKunden Alt\r\nKunden\\Meier"));
    f.open();
    TFieldAttr& projekt = field(QStringLiteral("projekt"));
    // "Kunden Alt" stands between "Kunden" and its child.
    projekt.PickListEditItem(0, QStringLiteral("Klienten"), false);
    EXPECT_EQ(projekt.PickItems.Texts(),
              (QStringList{QStringLiteral("Klienten"), QStringLiteral("Klienten\\Meier"), QStringLiteral("Kunden Alt")}));

    // A doubled separator names the same entry.
    EXPECT_FALSE(projekt.PickListAddItem(QStringLiteral("Klienten\\\\Meier"), false, nullptr, false));
    EXPECT_EQ(projekt.PickItems.Count(), 3);
}

TEST_F(FieldsPickLists, RenamingWithSaveKeepsEntriesNotYetSaved)
{
    f.addField(fieldValues(QStringLiteral("ort"), dbesCombo));
    f.addLocalList(QStringLiteral("ort"), QStringLiteral("Aachen\r\nBonn"));
    f.open();
    TFieldAttr& ort = field(QStringLiteral("ort"));
    // Not saved, so "Celle" exists only in this list and in no stored text.
    ASSERT_TRUE(ort.PickListAddItem(QStringLiteral("Celle"), false, nullptr, false));
    // Meanwhile another workstation added "Dessau" and removed "Bonn".
    f.db->Connection().ExecSQL(QStringLiteral("UPDATE itemlists SET itmlist='Aachen\r\nDessau'"));

    // The stored list is reloaded, "Celle" is merged in and "Aachen" becomes "Achim". "Bonn" is
    // not merged, since it came from the store and was removed there; "Dessau" arrives with the
    // reload.
    ort.PickListEditItem(0, QStringLiteral("Achim"), true);
    const QStringList expected{QStringLiteral("Achim"), QStringLiteral("Celle"), QStringLiteral("Dessau")};
    EXPECT_EQ(ort.PickItems.Texts(), expected);
    EXPECT_EQ(f.localList(QStringLiteral("ort")), expected.join(QStringLiteral("\r\n")));

    // Once saved, an entry is no longer the caller's own: another workstation's removal holds.
    f.db->Connection().ExecSQL(QStringLiteral("UPDATE itemlists SET itmlist='Achim\r\nDessau'"));
    // The previous rename stored "Celle", so its absence from the table now counts as a removal
    // and it does not return.
    ort.PickListEditItem(0, QStringLiteral("Aachen"), true);
    EXPECT_EQ(f.localList(QStringLiteral("ort")), QStringLiteral("Aachen\r\nDessau"));
}

TEST_F(FieldsPickLists, FindingEntries)
{
    f.addField(fieldValues(QStringLiteral("projekt"), dbesTreeCombo));
    f.addLocalList(QStringLiteral("projekt"),
                   QStringLiteral("Kunden\r\nKunden\\Meier=3,clRed,clWindow,0,1,Stammkunde,0,0\r\nMüller"));
    f.open();
    const TFieldAttr& p = field(QStringLiteral("projekt"));
    // An empty property name asks for the entry itself, any other for that value of its item,
    // without regard to case. For "Kunden\Meier" "Text" gives the last level, "italic" gives "1",
    // and an unknown name gives nothing. "Müller" has no properties, so even "Text" comes back
    // empty. The hint "Stammkunde" is searched only when "description" is true, and an empty
    // search text matches nothing.
    const struct {
        const char* search;
        TSearchMode mode;
        bool description;
        const char* property;
        const char* expected;
    } cases[] = {
        {"kun", smBeginsWith, false, "", "Kunden"},
        {"meier", smEndsWith, false, "Text", "Meier"},
        {"meier", smEndsWith, false, "italic", "1"},
        {"meier", smEndsWith, false, "ImageIndex", "3"},
        {"meier", smEndsWith, false, "Farbe", ""},
        {"stamm", smContains, false, "", ""},
        {"stamm", smContains, true, "", "Kunden\\Meier"},
        {"MÜLLER", smExact, false, "", "Müller"},
        {"Müller", smExact, false, "Text", ""},
        {"", smContains, false, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.PickListFindItem(QString::fromUtf8(c.search), c.mode, c.description, QString::fromUtf8(c.property)),
                  QString::fromUtf8(c.expected))
            << c.search << " " << c.property;
    }
}

TEST_F(FieldsPickLists, GeneratedLists)
{
    const QString folder = f.dir.filePath(QStringLiteral("ablage"));
    QDir().mkpath(folder);
    // Created out of order, so that a sorted result cannot come from the order of creation.
    for (const char* name : {"b.pdf", "a.pdf", "c.txt"})
        test::writeBytes(folder + u'/' + QLatin1String(name), "x");
    // The syntax reads folder, mask, mode. Here the mode is left out, which is logged as a faulty
    // mask and leaves the list empty.
    TFieldDefValues noMode = fieldValues(QStringLiteral("ohnemodus"), dbesMacroFileList);
    noMode.Syntax = folder + QStringLiteral(",*.pdf");
    TFieldDefValues names = fieldValues(QStringLiteral("namen"), dbesMacroFileList);
    // The mode "Name" gives file names without folder and extension.
    names.Syntax = folder + QStringLiteral(",*.pdf,Name");
    TFieldDefValues full = fieldValues(QStringLiteral("pfade"), dbesMacroFileList);
    // Two masks with the full path as mode. Their order decides first, so "c.txt" comes before the
    // PDF files, which are sorted among themselves.
    full.Syntax = folder + QStringLiteral(",*.txt;*.pdf,filename");
    TFieldDefValues macro = fieldValues(QStringLiteral("makro"), dbesMacroFileList);
    macro.Syntax = QStringLiteral("{liste}");
    TFieldDefValues outlook = fieldValues(QStringLiteral("outlook"), dbesOutlookContacts);
    TFieldDefValues contacts = fieldValues(QStringLiteral("kontakte"), dbesWinContacts);
    // Both parts in braces are taken out before the contact source is called, so it sees only
    // "%name%". "{Unsorted}" keeps the order in which the source delivers.
    contacts.Syntax = QStringLiteral("{Unsorted}%name%{filename=Privat}");
    TFieldDefValues broken = fieldValues(QStringLiteral("kontaktebruch"), dbesWinContacts);
    broken.Syntax = QStringLiteral("%bruch%");
    TFieldDefValues users = fieldValues(QStringLiteral("username"), dbesCombo);
    for (const auto& v : {noMode, names, full, macro, outlook, contacts, broken, users})
        f.addField(v);

    QString formatSeen;
    // The source is called while the database opens, so it has to be installed before that. The
    // former one is kept to be put back.
    const TContactListSource previous =
        InstallContactListSource([&](const QString& format, QStringList& items) {
            // A source that fails part-way has handed over its first contacts.
            if (format == u"%bruch%") {
                items = {QStringLiteral("Zoe")};
                throw EZeError(QStringLiteral("Windows Contacts: Karte defekt"));
            }
            formatSeen = format;
            items = {QStringLiteral("Zoe"), QStringLiteral("Anna")};
        });
    f.db->OnConvertCmdStr = [](TCustomZeDatabase*, const QString&, QString& value) {
        // The macro text is split into lines and sorted, and "B" is dropped because it equals "b"
        // except for case. That leaves "A" and "b".
        value = QStringLiteral("b\r\nA\r\nB\r\n");
    };
    f.db->archive = true;
    f.open();
    // The lambda refers to the local formatSeen, so it must not stay installed after this test
    // ends.
    InstallContactListSource(previous);

    EXPECT_EQ(field(QStringLiteral("ohnemodus")).PickItems.Count(), 0);
    EXPECT_EQ(field(QStringLiteral("namen")).PickItems.Texts(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(field(QStringLiteral("pfade")).PickItems.Texts(),
              (QStringList{folder + QStringLiteral("/c.txt"), folder + QStringLiteral("/a.pdf"),
                           folder + QStringLiteral("/b.pdf")}));
    EXPECT_EQ(field(QStringLiteral("makro")).PickItems.Texts(), (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_EQ(field(QStringLiteral("outlook")).PickItems.Count(), 0);
    EXPECT_EQ(field(QStringLiteral("kontakte")).PickItems.Texts(),
              (QStringList{QStringLiteral("Zoe"), QStringLiteral("Anna")}));
    EXPECT_EQ(formatSeen, QStringLiteral("%name%"));
    // The contact handed over before the exception stays in the list; the failure is only logged.
    EXPECT_EQ(field(QStringLiteral("kontaktebruch")).PickItems.Texts(), QStringList{QStringLiteral("Zoe")});
    // These entries are the names of the users, not a stored list.
    EXPECT_EQ(field(QStringLiteral("username")).PickItems.Texts(),
              (QStringList{QStringLiteral("anna"), QStringLiteral("bernd")}));
    const QStringList log = f.ui.errorLogLines();
    EXPECT_EQ(log.count(QStringLiteral("Feld ohnemodus: fehlerhafte Dateimaske")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Feld outlook: Outlook ist auf diesem System nicht verfügbar.")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Feld kontaktebruch: Windows Contacts: Karte defekt")), 1);
    // Each of the three faulty fields logs one line and stops none of the others from loading; the
    // total shows that the remaining fields log nothing.
    EXPECT_EQ(log.size(), 3) << log.join(u'\n').toStdString();
}

}  // namespace
}  // namespace zv
