/*
 * Sets up all that a layout panel needs in a test: field definitions with pick lists, a database
 * with documents and contacts, images and a layout file of nine sections. The constructor goes
 * through this in order, since the tables need the opened database and the layout file needs its
 * folder. A test then takes a panel from makePanel, which applies the settings of its section and
 * attaches the owner, and calls load. FieldListOwner answers the panel's questions from the field
 * list of that same database. The remaining helpers rewrite the layout file or read results back.
 */
#include "layout_panel_fixture.h"

#include <QDir>
#include <QPixmap>

#include "database/field_attrs.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/settings/ini_file.h"

namespace zv::test {

namespace {

// Only the administrator mode would open "(zeAdmin)", and it opens nothing on index fields.
const QString kNobody = QStringLiteral("(zeAdmin)");

// One field definition in short form. The constructor turns each row into a TFieldDefValues, so
// the trailing members can be left out where their defaults fit.
struct FieldRow {
    const char* name;
    TDbEditStyle style;
    const char* caption;
    // Becomes a SecureVisible of kNobody: the field exists and is known to the owner, but is not
    // visible. readOnly does the same through SecureEditable.
    bool hidden = false;
    bool readOnly = false;
    bool multiSelect = false;
    // For the contact field, the columns to look up; they have to be among those the contact query
    // selects.
    const char* syntax = "";
};

// "gone" is deliberately absent, though the layouts name it, so that its editor meets a field the
// owner does not know. Every name listed here needs a column in the docs table below.
const FieldRow kFields[] = {
    {"subject", dbesEdit, "Betreff"},
    {"amount", dbesCalcEdit, "Betrag"},
    {"notes", dbesMemo, "Notiz"},
    {"kind", dbesCombo, "Art"},
    {"status", dbesComboList, "Status"},
    {"template", dbesEdit, "Vorlage"},
    {"kontakt", dbesContacts, "Kontakt", false, false, false, "matchcode,city"},
    {"project", dbesTreeCombo, "Projekt"},
    {"category", dbesTreeComboList, "Kategorie", false, false, true},
    {"favorite", dbesCheckBox, "Favorit"},
    {"username", dbesCheckBox, "Besitzer"},
    {"docdate", dbesDate, "Belegdatum"},
    {"doctime", dbesTime, "Uhrzeit"},
    {"created", dbesDateTime, "Erstellt"},
    {"picture", dbesImage, "Bild"},
    {"secret", dbesEdit, "Geheim", true},
    {"fixed", dbesEdit, "Fest", false, true},
    {"fixednotes", dbesMemo, "Feste Notiz", false, true},
    {"fixedcat", dbesTreeComboList, "Feste Kategorie", false, true},
};

// The settings an owner form gives the panel of each section (name, data source, type, stored
// height).
struct SectionSettings {
    // Compared as a whole with the section passed to makePanel. A section that is not in the table
    // leaves the panel with its own defaults.
    const char* section;
    TLayoutDataSource source;
    TLayoutPanelType type;
    bool storeHeight;
};

// The preview and the main fields are the two panels that keep their height in the file.
const SectionSettings kSections[] = {
    {"FormMain.PanelSearchFields", ldsDocument, lptSearchFields, false},
    {"FormMain.PanelSearchContact", ldsContact, lptSearchFields, false},
    {"FormPreview.LayoutPanelPreview", ldsDocument, lptShowFields, true},
    {"FormDBEdit.PanelMainFields", ldsDocument, lptEditFields, true},
    {"FormDBEdit.TabShDrawing", ldsDocument, lptEditFields, false},
    {"FormDBEdit.TabShOther", ldsDocument, lptEditFields, false},
    {"FormContactEdit.LayoutPanelMain", ldsContact, lptEditFields, false},
    {"FormContactEdit.LayoutPanelAddress", ldsContact, lptEditFields, false},
    {"FormContactEdit.LayoutPanelOther", ldsContact, lptEditFields, false},
};

// The editor lines of edit and show panels.
QList<std::pair<QString, QString>> fieldPanelLines(const QString& prefix)
{
    // Key endings with their lines. Captions are mostly left empty, as the owner supplies them,
    // and trailing positions are left out unless needed: 101_1 is filled up to position 12 to set
    // its transparent flag. The fields fixed, secret and gone cover a read-only, a hidden and an
    // unknown field. 45_1 puts a search editor into a field panel.
    const char* lines[][2] = {
        {"1_1", "TLabel,1,8,8,80,17,,Doc,subject"},
        {"110_1", "TDBEdit,110,96,8,150,21,,Doc,subject"},
        {"110_2", "TDBEdit,110,96,32,150,21,,Doc,fixed"},
        {"110_3", "TDBEdit,110,96,56,150,21,,Doc,secret"},
        {"110_4", "TDBEdit,110,96,80,150,21,,Doc,gone"},
        {"111_1", "TDBCalcEdit,111,96,104,150,21,,Doc,amount"},
        {"120_1", "TDBMemo,120,96,128,150,42,,Doc,notes"},
        {"120_2", "TDBMemo,120,96,172,150,42,,Doc,fixednotes"},
        {"130_1", "TDBComboBox,130,96,216,150,21,,Doc,kind"},
        {"131_1", "TDBComboBox,131,96,240,150,21,,Doc,status"},
        {"141_1", "TDBLookUpComboBox,141,96,264,150,21,Vorlage,Doc,template,TEMPLATE,TEMPLATENAME"},
        {"45_1", "TcxLookupComboBox,45,300,264,150,21,,Doc,kontakt"},
        {"145_1", "TcxDBLookupComboBox,145,96,288,150,21,,Doc,kontakt"},
        {"150_1", "TDBTreeComboBox,150,96,312,150,21,,Doc,project"},
        {"151_1", "TDBTreeComboBox,151,96,336,150,21,,Doc,fixedcat"},
        {"170_1", "TDBCheckBox,170,96,360,150,21,,Doc,favorite"},
        {"180_1", "TDBImage,180,300,8,100,100,,Doc,picture"},
        {"190_1", "TDBDatePicker,190,300,120,100,21,,Doc,docdate"},
        {"191_1", "TDBTimeEdit,191,300,144,100,21,,Doc,doctime"},
        {"192_1", "TDBDateTimePicker,192,300,168,150,21,,Doc,created"},
        {"101_1", "TDBText,101,300,192,100,17,,Doc,subject,,,1"},
        {"201_1", "TDBGrid,201,300,216,100,21,Raster"},
        {"501_1", "TLabel,501,300,400,100,17,Hinweis"},
        {"520_1", "TBevel,520,290,390,200,60"},
        {"540_1", "TGroupBox,540,500,8,150,100,Anschrift"},
        {"602_1", "TcxButton,602,500,120,100,25,\"{3,Drucken starten}Drucken\",{Doc:Print}"},
    };
    // The prefix ends in an underscore, so "ZeLayCompo_Preview_" and "110_1" give the key
    // ZeLayCompo_Preview_110_1.
    QList<std::pair<QString, QString>> result;
    for (const auto& line : lines)
        result.append({prefix + QLatin1String(line[0]), QString::fromUtf8(line[1])});
    return result;
}

}  // namespace

// Both handlers capture this owner by address, so it must outlive any question from the panel.
void FieldListOwner::attach(TLayoutPanel& panel)
{
    panel.OnGetControlProperties = [this](TLayoutPanelCore&, TZeLayControl& control) {
        const TFieldAttr* field = m_fields.GetDBFieldByName(control.DBFieldName());
        if (!field) {
            // For an unknown field only this flag is set; the control keeps whatever text and
            // style it had.
            control.SetFieldMissing(true);
            return;
        }
        control.SetText(field->GetCaption());
        control.SetVisible(field->Visible());
        // The definition says read-only and the control asks for editable, hence the negation.
        control.SetAllowEdit(!field->ReadOnly());
        control.SetEditStyle(field->EditStyle);
        control.SetHasEditablePickList(field->HasEditablePickList());
        control.SetMultiSelectCombo(field->MultiSelect);
        // Other styles get no lookup columns, even if their definition has a syntax text for
        // another purpose.
        control.SetContactLookupFields(field->EditStyle == dbesContacts ? field->Syntax : QString());
    };
    panel.OnGetPickList = [this](TLayoutPanel&, const QString& fieldName, TPickLines& items, bool& extendedItems,
                                 const TSvgImageList*& pickImages) {
        const TFieldAttr* field = m_fields.GetDBFieldByName(fieldName);
        // Leaves the list, the flag and the image pointer as the panel passed them in.
        if (!field)
            return;
        for (const TPickItems::Entry& entry : field->PickItems.entries())
            items.Add(entry.text, entry.item);
        extendedItems = field->ExtendedItems;
        // Hands out a pointer to the owner's own list, not a copy; the panel may use it only as
        // long as the owner exists.
        pickImages = &images;
    };
}

// Builds the environment step by step. The pick lists refer to fields added just before, and the
// connection is fetched after open.
LayoutPanelTest::LayoutPanelTest()
{
    // Dates and numbers should not depend on the machine running the test. The setting is global
    // to the process, so the destructor puts the former one back.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // An ASSERT cannot be used in a constructor because it returns from the function, so a failure
    // here is recorded and the setup goes on.
    EXPECT_TRUE(fields.ready());
    for (const FieldRow& row : kFields) {
        TFieldDefValues values = fieldValues(QLatin1String(row.name), row.style, QString::fromUtf8(row.caption));
        if (row.hidden)
            values.SecureVisible = kNobody;
        if (row.readOnly)
            values.SecureEditable = kNobody;
        values.MultiSelect = row.multiSelect;
        values.Syntax = QLatin1String(row.syntax);
        fields.addField(values);
    }
    fields.addLocalList(QStringLiteral("kind"), QStringLiteral("Brief\r\nRechnung"));
    // Entries with attributes after the equals sign, unlike the bare names of "kind"; both forms
    // have to be read.
    fields.addLocalList(QStringLiteral("status"),
                        QStringLiteral("neu=2,clWindowText,clYellow,1,0,,0,0\r\nalt=-1,clRed,clWindow,0,0,,0,0"));
    // The backslash separates the levels of the tree: Nord and Süd lie below Bau, and only
    // Bau\Nord has attributes.
    fields.addLocalList(QStringLiteral("project"),
                        QStringLiteral("Bau\r\nBau\\Nord=3,clRed,clWindow,1,0,,0,0\r\nBau\\Süd\r\nVerwaltung"));
    fields.addLocalList(QStringLiteral("category"), QStringLiteral("Ausgang\r\nEingang"));
    fields.addLocalList(QStringLiteral("fixedcat"), QStringLiteral("A\r\nB"));
    fields.open();

    TFDConnection& connection = fields.db->Connection();
    // Has a column for each row of kFields plus the key docid, and none for "gone".
    connection.ExecSQL(QStringLiteral(
        "CREATE TABLE docs (docid INTEGER PRIMARY KEY, subject VARCHAR(80), amount VARCHAR(20), notes TEXT, "
        "kind VARCHAR(40), status VARCHAR(40), template VARCHAR(40), kontakt VARCHAR(40), project VARCHAR(200), "
        "category VARCHAR(200), favorite VARCHAR(1), username VARCHAR(40), docdate DATE, doctime TIMESTAMP, "
        "created TIMESTAMP, picture BLOB, secret VARCHAR(40), fixed VARCHAR(40), fixednotes TEXT, "
        "fixedcat VARCHAR(40))"));
    // The values fit the lists above: Brief, neu and Bau\Nord are entries of their fields, and the
    // contact {B} exists in the contact table.
    connection.ExecSQL(QStringLiteral("INSERT INTO docs (docid, subject, notes, kind, status, kontakt, project, "
                                      "favorite, fixed, fixednotes, fixedcat) VALUES (1, 'Miete', 'Zeile', "
                                      "'Brief', 'neu', '{B}', 'Bau\\Nord', 'T', 'fest', 'gesperrt', 'A')"));
    // Everything but the subject stays NULL, so moving to this record shows how the editors deal
    // with empty columns.
    connection.ExecSQL(QStringLiteral("INSERT INTO docs (docid, subject) VALUES (2, 'Strom')"));
    connection.ExecSQL(QStringLiteral(
        "CREATE TABLE contact (contactguid VARCHAR(38) PRIMARY KEY, matchcode VARCHAR(40), city VARCHAR(40))"));
    // The names are not in alphabetical order, and the query below sorts nothing, so a test cannot
    // mistake the order of the rows for a sorted list.
    connection.ExecSQL(QStringLiteral("INSERT INTO contact VALUES ('{C}', 'Zander', 'Bonn'), ('{A}', 'Adler', "
                                      "'Köln'), ('{B}', 'Meier', 'Aachen')"));
    docs.SetConnection(&connection);
    // Sorted by key, so the filled record is the first one and therefore current after opening.
    docs.SetSQL(QStringLiteral("SELECT * FROM docs ORDER BY docid"));
    docs.Open();
    docSource.SetDataSet(&docs);
    contacts.SetConnection(&connection);
    // Renames the key to the name of the docs column that refers to it. The {B} of the first
    // record thus leads to Meier in Aachen.
    contacts.SetSQL(QStringLiteral("SELECT contactguid AS kontakt, matchcode, city FROM contact"));
    contacts.Open();
    contactSource.SetDataSet(&contacts);

    owner = std::make_unique<FieldListOwner>(*fields.db->FieldAttrs());
    // Ten squares in growing shades of blue, 25 per step: image 3 has a blue value of 75. A test
    // can tell from the colour which index was drawn.
    for (int i = 0; i < 10; ++i) {
        QPixmap square(16, 16);
        square.fill(QColor::fromRgb(0, 0, 25 * i));
        owner->images.Add(QIcon(square));
    }
    layoutFolder = fields.dir.filePath(QStringLiteral("Layouts"));
    QDir().mkpath(layoutFolder);
    layoutFile = layoutFolder + QStringLiteral("/Archiv.lay");
    // Only the path is set; the constructor does not create this file.
    valuesFile = fields.dir.filePath(QStringLiteral("dbstatus.ini"));
    // Matches the part before the dot in the sections of the document dialog.
    form.setObjectName(QStringLiteral("FormDBEdit"));
    // Comes last because it needs the folder and the path set above.
    writeLayout(nineSections());
}

LayoutPanelTest::~LayoutPanelTest()
{
    QLocale::setDefault(previousLocale);
}

QList<LayoutSection> LayoutPanelTest::nineSections()
{
    QList<LayoutSection> sections;
    LayoutSection search{QStringLiteral("FormMain.PanelSearchFields"), {}};
    // The same idea for the search editors, again with fixed and gone. docdate has two pickers
    // side by side, and 180_1 is a database image inside a search panel.
    const char* searchLines[][2] = {
        {"1_1", "TLabel,1,8,8,80,17,,Doc,subject"},
        {"10_1", "TEdit,10,96,8,150,21,,Doc,subject"},
        {"10_2", "TEdit,10,96,32,150,21,,Doc,fixed"},
        {"10_3", "TEdit,10,96,56,150,21,,Doc,gone"},
        {"11_1", "TCalcEdit,11,96,80,150,21,,Doc,amount"},
        {"20_1", "TMemo,20,96,104,150,42,,Doc,notes"},
        {"30_1", "TComboBox,30,96,148,150,21,,Doc,kind"},
        {"31_1", "TComboBox,31,96,172,150,21,,Doc,status"},
        {"45_1", "TcxLookupComboBox,45,96,196,150,21,,Doc,kontakt"},
        {"50_1", "TTreeComboBox,50,96,220,150,21,,Doc,project"},
        {"51_1", "TTreeComboBox,51,96,244,150,21,,Doc,category"},
        {"70_1", "TCheckBox,70,96,268,150,21,,Doc,favorite"},
        {"70_2", "TCheckBox,70,96,292,150,21,,Doc,username"},
        {"80_1", "TImage,80,96,316,150,21,,Doc,picture"},
        {"90_1", "TDateTimePicker,90,300,8,100,21,,Doc,docdate"},
        {"90_2", "TDateTimePicker,90,420,8,100,21,,Doc,docdate"},
        {"91_1", "TDateTimePicker,91,300,32,100,21,,Doc,doctime"},
        {"180_1", "TDBImage,180,300,56,100,100,,Doc,picture"},
        {"602_1", "TcxButton,602,300,160,100,25,\"{115,Hilfethema Suche}Hilfe\",{HelpContext:1559}"},
        {"602_2", "TcxButton,602,300,190,100,25,\"{3,Drucken starten}Drucken\",{Doc:Print}"},
    };
    for (const auto& line : searchLines)
        search.lines.append({QStringLiteral("ZeLayCompo_SearchFields_") + QLatin1String(line[0]),
                             QString::fromUtf8(line[1])});
    sections << search;
    sections << LayoutSection{QStringLiteral("FormMain.PanelSearchContact"),
                              {{QStringLiteral("ZeLayCompo_SearchContact_10_1"),
                                QStringLiteral("TEdit,10,8,8,150,21,,Contact,subject")}}};
    // The preview and the main fields get the same controls, so differences between a show and an
    // edit panel come from the panel type and not from the layout.
    sections << LayoutSection{QStringLiteral("FormPreview.LayoutPanelPreview"),
                              fieldPanelLines(QStringLiteral("ZeLayCompo_Preview_"))};
    sections << LayoutSection{QStringLiteral("FormDBEdit.PanelMainFields"),
                              fieldPanelLines(QStringLiteral("ZeLayCompo_PanelMainFields_"))};
    sections << LayoutSection{QStringLiteral("FormDBEdit.TabShDrawing"),
                              {{QStringLiteral("ZeLayCompo_TabShDrawing_110_1"),
                                QStringLiteral("TDBEdit,110,8,8,150,21,,Doc,subject")}}};
    sections << LayoutSection{QStringLiteral("FormDBEdit.TabShOther"),
                              {{QStringLiteral("ZeLayCompo_TabShOther_120_1"),
                                QStringLiteral("TDBMemo,120,8,8,150,60,,Doc,notes")}}};
    // The three sections can share one key because keys need to be unique only within their
    // section.
    for (const char* contactSection : {"FormContactEdit.LayoutPanelMain", "FormContactEdit.LayoutPanelAddress",
                                       "FormContactEdit.LayoutPanelOther"})
        sections << LayoutSection{QLatin1String(contactSection),
                                  {{QStringLiteral("ZeLayCompo_Contact_110_1"),
                                    QStringLiteral("TDBEdit,110,8,8,150,21,,Contact,kontakt")}}};
    return sections;
}

// Creates the whole file anew with the given sections in their order.
void LayoutPanelTest::writeLayout(const QList<LayoutSection>& sections, int build)
{
    // TMemIniFile loads an existing file first, so without this the sections of an earlier layout
    // would survive.
    QFile::remove(layoutFile);
    TMemIniFile ini(layoutFile);
    // The build goes into the fourth part of the version, the place from which the panel takes its
    // VersionCompile.
    ini.WriteString(QStringLiteral("Info"), QStringLiteral("ProgramVersion"), QStringLiteral("23.0.0.%1").arg(build));
    for (const LayoutSection& section : sections)
        for (const auto& [key, line] : section.lines)
            ini.WriteString(section.name, key, line);
    ini.UpdateFile();
}

// Exchanges a single section and leaves the rest of the file, including the version, in place.
void LayoutPanelTest::writeSection(const LayoutSection& section)
{
    TMemIniFile ini(layoutFile);
    // Writing alone would keep old keys that the new section no longer has.
    ini.EraseSection(section.name);
    for (const auto& [key, line] : section.lines)
        ini.WriteString(section.name, key, line);
    ini.UpdateFile();
}

TLayoutPanel& LayoutPanelTest::makePanel(const QString& section, QWidget* ownerForm)
{
    auto* panel = new TLayoutPanel(ownerForm ? ownerForm : &form);
    // The part after the first dot: "FormDBEdit.TabShOther" gives TabShOther.
    panel->setObjectName(section.section(u'.', 1));
    panel->resize(700, 450);
    panel->IniSection = section;
    panel->LayoutFileName = layoutFile;
    panel->DocDataSource = &docSource;
    panel->ContactDataSource = &contactSource;
    panel->ArchivstatusIniName = valuesFile;
    for (const SectionSettings& settings : kSections) {
        if (section != QLatin1String(settings.section))
            continue;
        panel->LayoutDataSource = settings.source;
        panel->LayoutPanelType = settings.type;
        panel->StorePanelHeight = settings.storeHeight;
    }
    // The owner is attached before the panel is handed out, so a test can load at once; a load
    // without answers would know no field.
    owner->attach(*panel);
    panels << panel;
    return *panel;
}

// Loads from the fixture's layout folder. dbFileName is a plain name inside the temporary folder,
// so different names stand for different databases.
void LayoutPanelTest::load(TLayoutPanel& panel, const QString& dbFileName, bool terminalServer)
{
    panel.LoadLayout(layoutFolder, QStringLiteral("oder"), fields.dir.filePath(dbFileName), 8, false, terminalServer);
}

// Looks among the controls the panel reports. A null result means that no control of that name was
// created, which a test can check as such.
QWidget* LayoutPanelTest::child(const TLayoutPanel& panel, const QString& name)
{
    for (QWidget* control : panel.Controls())
        if (control->objectName() == name)
            return control;
    return nullptr;
}

// Returns "key=value" lines in file order, read from disk, so changes a panel has not yet saved
// are missing.
QStringList LayoutPanelTest::sectionLines(const QString& section) const
{
    const TMemIniFile ini(layoutFile);
    QStringList lines;
    for (const QString& key : ini.ReadSection(section))
        lines << key + u'=' + ini.ReadString(section, key, QString());
    return lines;
}

}  // namespace zv::test
