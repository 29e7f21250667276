/*
 * Builds and runs the dialog that edits one document record, and reuses the same widgets for
 * import, scanning, search, value replacement, mail merge and layout design, with DBEditMode
 * choosing between them. The constructor makes the controls, then the private part that binds them
 * to dataset fields, then the actions, and FormCreate completes the setup. A show that the program
 * causes runs FormShow, which arranges buttons, tabs and caption for the mode; OK runs
 * ActOKExecute, which closes the dialog only when okResultForMode returns something other than
 * mrNone. Much of the work is delegated to the handlers in FormDBEditExtensions, which are tested
 * for presence before they are called.
 */
#include "forms/form_db_edit.h"

#include <array>
#include <functional>

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/contact_db.h"
#include "archive/fulltext_retrieval.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/dataset_model.h"
#include "database/dmodul.h"
#include "database/letter_codes.h"
#include "database/module_hooks.h"
#include "forms/form_db_edit_checks.h"
#include "forms/form_db_edit_doctype_rules.h"
#include "forms/form_db_edit_designer.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_file_rules.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/form_db_edit_private.h"
#include "forms/sql_query_window.h"
#include "forms/importer_access.h"
#include "forms/layout_controls.h"
#include "forms/layout_panel.h"
#include "forms/preview_frame.h"
#include "foundation/date_text.h"
#include "foundation/form_environment.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDBEditOk, "&OK");
ZV_RESTEXT(rsDBEditOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsDBEditCancel, "&Abbrechen");
ZV_RESTEXT(rsDBEditCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsDBEditHelp, "&Hilfe");
ZV_RESTEXT(rsDBEditHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsDBEditBrowse, "Durchsuchen...");
ZV_RESTEXT(rsDBEditCopy, "&Kopieren");
ZV_RESTEXT(rsDBEditFileTab, "&Datei");
ZV_RESTEXT(rsDBEditProperties, "E&igenschaften...");
ZV_RESTEXT(rsDBEditPropertiesHint, "Eigenschaften|Datensatz bearbeiten");
ZV_RESTEXT(rsDBEditHelpTopic, "Hilfethema \"%s\"");
ZV_RESTEXT(rsDBEditDocTemplates, "Dokumentvorlagen");
ZV_RESTEXT(rsDBEditDocVersions, "Dokumentversionen");
ZV_RESTEXT(rsDBEditPreviewTab, "&Vorschau");
ZV_RESTEXT(rsDBEditDrawingTab, "&Zeichnung");
ZV_RESTEXT(rsDBEditVersionsTab, "Versionen");
ZV_RESTEXT(rsDBEditToDoTab, "Aufgaben");
ZV_RESTEXT(rsDBEditGridHint, "Rechte Maustaste öffnet das lokale Menü");
ZV_RESTEXT(rsDBEditColVersion, "Version");
ZV_RESTEXT(rsDBEditColName, "Name");
ZV_RESTEXT(rsDBEditColCreated, "Erstellt");
ZV_RESTEXT(rsDBEditColOwner, "Besitzer");
ZV_RESTEXT(rsDBEditColFile, "Datei");
ZV_RESTEXT(rsDBEditLastEvents, "Letzte Ereignisse");
ZV_RESTEXT(rsDBEditFileHash, "Datei-Hash");
ZV_RESTEXT(rsDBEditFileOperation, "Dateioperation");
ZV_RESTEXT(rsDBEditImpFileCopy, "In das Dokumentenverzeichnis &kopieren");
ZV_RESTEXT(rsDBEditImpFileMove, "In das Dokumentenverzeichnis &verschieben");
ZV_RESTEXT(rsDBEditImpFileLeave, "Im Quellverzeichnis &belassen");
ZV_RESTEXT(rsDBEditImportNo, "&Verwerfen");
ZV_RESTEXT(rsDBEditImportAll, "A&lle OK");
ZV_RESTEXT(rsDBEditImportNoHint, "Dieses Dokument nicht importieren");
ZV_RESTEXT(rsDBEditImportAllHint, "Alle Dokumente importieren");
ZV_RESTEXT(rsDBEditImpCancelAllHint, "Dokumenten-Import abbrechen");
ZV_RESTEXT(rsDBEditImportFileList, "Import-Dateiliste");
ZV_RESTEXT(rsDBEditImportFileListHint, "Zeigt eine Liste mit noch zu importierenden Dateien");
ZV_RESTEXT(rsDBEditShowAll, "Alle zeigen");
ZV_RESTEXT(rsDBEditShowAllHint, "Alle Dokumenttypen auflisten");
ZV_RESTEXT(rsDBEditClearEdits, "&Löschen");
ZV_RESTEXT(rsDBEditMakeSQL, "&SQL-Abfrage");
ZV_RESTEXT(rsDBEditTemplateCaption, "&Vorlagedatei");
ZV_RESTEXT(rsDBEditImageFormatCaption, "Grafik&format");
ZV_RESTEXT(rsDBEditGoBDTitle, "GoBD-Modus");
ZV_RESTEXT(rsDBEditGoBDText,
           "Sie möchten revisionsrelevante Daten ändern. Bei einer späteren Dokumentenrevision (GoBD-Prüfung) wird auf "
           "die Änderung hingewiesen. Führen Sie derartige Änderungen nur durch, um Fehler zu korrigieren.");
ZV_RESTEXT(rsDBEditNotPossibleTitle, "Nicht möglich");
ZV_RESTEXT(rsDBEditNotPossible, "Mit dem Dokumenttyp \"%s\" können keine neuen Dokumente erstellt, sondern nur "
                                "bestehende übernommen werden.");
ZV_RESTEXT(rsDBEditFtiNotPaused,
           "Der Aktualisierungsprozess der Volltextindexierung konnte nicht angehalten werden.");
ZV_RESTEXT(rsDBEditTryAgain, "Versuchen Sie es bitte erneut.");
ZV_RESTEXT(rsDBEditFtiTitle, "Volltextindex");

const QString kCrLf = QStringLiteral("\r\n");

constexpr int kClientWidth = 620;
constexpr int kClientHeight = 528;
constexpr int kMainPanelHeight = 160;
constexpr int kButtonPanelHeight = 41;
constexpr int kButtonGap = 8;
constexpr int kSplitterHeight = 5;
constexpr int kHelpMainPanel = 1018;
constexpr int kHelpGoBD = 2311;
constexpr int kHelpNotPossible = 90007;
constexpr int kHelpDefault = 1000;
constexpr int kHelpToDos = 7000;

// The tabs with their component names and designed captions.
struct TabRow {
    TDBEditTab tab;
    const char* name;
    const char* caption;
};
// The rows must stand in the order of the TDBEditTab values. Pages are added in row order, while
// Tab, TabVisible and setTabVisible cast the enum value straight to a page index, so a row moved
// here alone would make Tab return a different page.
constexpr std::array<TabRow, kDBEditTabCount> kTabs{{
    {TDBEditTab::File, "TabShFile", "&Datei"},
    {TDBEditTab::Scan, "TabShScan", "S&cannen"},
    {TDBEditTab::Preview, "TabShPreview", "&Vorschau"},
    {TDBEditTab::Drawing, "TabShDrawing", "&Zeichnung"},
    {TDBEditTab::Combine, "TabShCombine", "Ver&knüpfungen"},
    {TDBEditTab::DocVers, "TabShDocVers", "Versionen"},
    {TDBEditTab::ToDo, "TabShToDo", "Aufgaben"},
    {TDBEditTab::Note, "TabShNote", "&Notizen"},
    {TDBEditTab::Protocol, "TabShProtocol", "&Protokoll"},
    {TDBEditTab::Other, "TabShOther", "&Weitere"},
}};

// The buttons a mode may show or hide, with their names and modal results (0: a handler).
struct ButtonRow {
    TDBEditButton button;
    const char* name;
    // A reference to the text constant, not the text itself: LoadResString reads it when
    // createControls builds the button.
    const ResText& caption;
    // createActions decides by this value what a click does. Nonzero closes the dialog with that
    // result; 0 looks up the handler named after the button plus "Click", for example
    // "BtnMakeSQLClick". BtnOk also has 0 but triggers ActOK instead.
    int modalResult;
};
// Button finds a row by its enum value, so the order here is free. A button needs a row before it
// may be passed to ArrangeButtons, which uses the pointer from Button directly.
const std::array<ButtonRow, 7> kButtons{{
    {TDBEditButton::Ok, "BtnOk", rsDBEditOk, 0},
    {TDBEditButton::Cancel, "BtnCancel", rsDBEditCancel, mrCancel},
    {TDBEditButton::ImportNo, "BtnImportNo", rsDBEditImportNo, mrNo},
    {TDBEditButton::ImportAll, "BtnImportAll", rsDBEditImportAll, 0},
    {TDBEditButton::ImpCancelAll, "BtnImpCancelAll", rsDBEditCancel, 0},
    {TDBEditButton::ClearEdits, "BtnClearEdits", rsDBEditClearEdits, 0},
    {TDBEditButton::MakeSQL, "BtnMakeSQL", rsDBEditMakeSQL, 0},
}};

// The layout panels of the dialog: component name and layout section.
struct PanelRow {
    const char* name;
    // Becomes the panel's IniSection in createControls.
    const char* section;
};
constexpr PanelRow kMainPanel{"LayoutPanelMainFields", "FormDBEdit.PanelMainFields"};
constexpr PanelRow kDrawingPanel{"LayoutPanelDrawing", "FormDBEdit.TabShDrawing"};
constexpr PanelRow kOtherPanel{"LayoutPanelOther", "FormDBEdit.TabShOther"};

// The version grid's columns (field, caption) and the history grid's hash column.
struct ColumnRow {
    const char* field;
    const ResText& caption;
};
// The order of these rows is the order in which the version grid shows its columns when no stored
// layout was read. The field names must be lower case, since the model compares them with
// lowercased dataset names.
const std::array<ColumnRow, 5> kDocVersColumns{{
    {"docvers", rsDBEditColVersion},
    {"name", rsDBEditColName},
    {"createdate", rsDBEditColCreated},
    {"username", rsDBEditColOwner},
    {"filename", rsDBEditColFile},
}};

// The drag bar below the main panel: dragging it sets the panel's height.
class PanelSplitter : public QWidget {
public:
    // The panel is only referred to, not owned. Both the panel and this bar are children of the
    // dialog.
    PanelSplitter(QWidget* panel, QWidget* parent) : QWidget(parent), m_panel(panel)
    {
        setCursor(Qt::SizeVerCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Global coordinates, because the bar itself moves during the drag: each change of the
        // panel's height makes the dialog realign the bar, which would shift a position measured
        // relative to it.
        m_start = event->globalPosition().toPoint().y();
        m_startHeight = m_panel->height();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton) {
            const int moved = event->globalPosition().toPoint().y() - m_start;
            // Only the panel is resized here; its resize event reaches TFormDBEdit::eventFilter,
            // which moves this bar and the tabs after it. Pressed at y 400 with height 160, a move
            // to 430 asks for 190, and a move to 200 gives -40, which is raised to 0.
            m_panel->resize(m_panel->width(), std::max(0, m_startHeight + moved));
        }
    }

private:
    QWidget* m_panel;
    int m_start = 0;
    int m_startHeight = 0;
};

// A grid's rows of a dataset, its columns captioned by field name. The grid is laid out when
// its rows first come with columns (before, there is nothing to lay out): by `firstLoad` when
// that reads a stored layout, else, with `onlyCaptioned`, to show only the captioned fields in
// the order of the captions. Every later load keeps the layout the grid had before it.
class CaptionedDataSetModel : public QIdentityProxyModel {
public:
    // Run at the first load with columns: true when it laid the grid out from a stored layout.
    using TFirstLoad = std::function<bool()>;

    // The view becomes the QObject parent, so the model lives as long as the grid and the caller
    // need not keep the pointer. The dataset is not owned. Field names in the captions must be
    // lower case to be found.
    CaptionedDataSetModel(TDataSet* dataSet, const std::vector<std::pair<QString, QString>>& captions,
                          bool onlyCaptioned, QTableView* view, TFirstLoad firstLoad = {})
        : QIdentityProxyModel(view)
        , m_dataSet(dataSet)
        , m_source(dataSet, this)
        , m_onlyCaptioned(onlyCaptioned)
        , m_view(view)
        , m_firstLoad(std::move(firstLoad))
    {
        for (const auto& [field, caption] : captions) {
            m_order << field;
            m_captions.insert(field, caption);
        }
        setSourceModel(&m_source);
        // After the proxy's own handlers, so the view has taken the reset when the layout is laid.
        connect(&m_source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keepLayout(); });
        // Connected to the source model rather than to this proxy, and after setSourceModel,
        // because Qt runs the slots of one signal in the order in which they were connected.
        connect(&m_source, &QAbstractItemModel::modelReset, this, [this] { layOut(); });
        view->setModel(this);
        // The dataset may already be open, and then no reset would announce its columns. With a
        // closed dataset this call returns at once and leaves the work to the first reset that
        // brings columns.
        layOut();
    }

    // Captions are found by field name, so they stay right when the query returns its columns in
    // another order. A field without a caption, or a closed dataset, falls through to the source
    // model's own header.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const auto it = m_captions.constFind(fieldName(section));
            if (it != m_captions.constEnd())
                return *it;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    // Lowercased to match the caption keys whatever case the database reports. Returns an empty
    // string for a closed dataset or a column beyond the last field, which then matches no
    // caption.
    QString fieldName(int column) const
    {
        return m_dataSet && m_dataSet->Active() && column < m_dataSet->FieldCount()
            ? m_dataSet->Fields(column).FieldName().toLower()
            : QString();
    }
    // A reload closes the dataset first, which empties the header: its layout is taken while
    // the header still holds it.
    void keepLayout()
    {
        QHeaderView* header = m_view->horizontalHeader();
        // Both tests protect the kept layout. Before the first layout the header holds only
        // defaults not worth keeping, and a reset that starts from an empty header would otherwise
        // overwrite the good state with an empty one.
        if (m_loaded && header->count() > 0)
            m_layout = header->saveState();
    }
    // Runs after each reset. With columns present it first tries the layout kept from before the
    // reload; on the first load it asks firstLoad; and only if no stored layout was ever read does
    // it fall back to the captioned columns.
    void layOut()
    {
        // No columns means the dataset is closed. Returning here leaves m_loaded false, so the
        // first load is still to come when the dataset opens.
        if (columnCount() == 0)
            return;
        // When the header rejects the kept state, the steps below still run, so the grid gets its
        // captioned columns again unless its layout came from firstLoad.
        if (m_loaded && !m_layout.isEmpty() && m_view->horizontalHeader()->restoreState(m_layout))
            return;
        if (!m_loaded) {
            // Set before the callback runs, so that a reset arising inside firstLoad does not
            // start the first load a second time.
            m_loaded = true;
            // An empty function counts as false, meaning no stored layout, and the captions then
            // decide the columns.
            m_layoutStored = m_firstLoad && m_firstLoad();
        }
        if (!m_layoutStored)
            showCaptionedColumns();
    }
    void showCaptionedColumns()
    {
        // Without onlyCaptioned the grid keeps its columns and their order, and the captions
        // change just the header texts.
        if (!m_onlyCaptioned)
            return;
        for (int column = 0; column < columnCount(); ++column)
            m_view->setColumnHidden(column, !m_captions.contains(fieldName(column)));
        // Moves each captioned field to its place, from left to right. visualIndex is asked anew
        // each time because earlier moves shift the sections. With columns docid, name, docvers
        // and the captions docvers, name: docvers goes from 2 to 0, giving docvers, docid, name;
        // then name goes from 2 to 1, giving docvers, name, docid, with docid hidden.
        QHeaderView* header = m_view->horizontalHeader();
        for (int place = 0; place < m_order.size(); ++place)
            for (int column = 0; column < columnCount(); ++column)
                if (fieldName(column) == m_order.at(place))
                    header->moveSection(header->visualIndex(column), place);
    }

    TDataSet* m_dataSet;
    TDataSetModel m_source;
    // The caption fields in the order given by the caller; the hash beside it cannot keep that
    // order.
    QStringList m_order;
    QHash<QString, QString> m_captions;
    bool m_onlyCaptioned;
    QTableView* m_view;
    TFirstLoad m_firstLoad;
    // True from the first reset or construction that found columns; firstLoad is not called after
    // that.
    bool m_loaded = false;
    // What firstLoad answered. Once true, the captioned columns are no longer applied, so the
    // layout read from the file is not overruled.
    bool m_layoutStored = false;
    // The header state taken just before the latest reload. It is held in memory only and is not
    // written to a file here.
    QByteArray m_layout;
};

// Lays the grid out from its stored layout file; false when none was read. A grid layout is a
// convenience: a failure to read it is not worth a message.
bool restoreGridLayout(QTableView* grid, const QString& fileName)
{
    IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
    if (!mainWindow || fileName.isEmpty())
        return false;
    // Only exceptions derived from std::exception are turned into false; the caller then lays the
    // grid out from its captions.
    try {
        return mainWindow->RestoreGridLayout(grid, fileName);
    } catch (const std::exception&) {
        return false;
    }
}

// Does not own the dialog; CreateFormDBEdit hands the ownership to its caller. The destructor
// clears this pointer when it still refers to the dialog being destroyed.
TFormDBEdit* g_formDBEdit = nullptr;
// The tab FormShow selects before the mode's setup, or -1 for no wish. FormShow checks it against
// the number of pages and does not reset it, so it holds for later showings too.
int g_docEditTabIndex = -1;

// Runs the extensions' handler of that name, when one is installed, as a control's handler.
void runNamedHandler(TFormDBEdit& form, const QString& name)
{
    // The table is searched when the event happens, not when the signal is connected, so a handler
    // installed after the dialog was built is found as well. A missing name or an empty function
    // does nothing.
    const auto& handlers = FormDBEditExtensions().Actions;
    const auto it = handlers.find(name);
    if (it != handlers.end() && it->second)
        RunControlHandler([&form, &it] { it->second(form); });
}

}  // namespace

// ---------------------------------------------------------------- private part

TFormDBEdit::Private::Private(TFormDBEdit& form) : q(form)
{
    // Registers for dataSetReplaced. No control is bound yet: FormCreate makes the first bindings
    // by calling bindControls itself.
    q.DBEditDataSource.AddClient(this);
}

TFormDBEdit::Private::~Private()
{
    // The bindings were given plain pointers to the dialog's widgets and to the dataset. They go
    // while the widgets still exist, since members of the dialog are destroyed before the QDialog
    // base deletes its child widgets.
    bindings.clear();
    q.DBEditDataSource.RemoveClient(this);
}

// The bindings were made for the former dataset, so they are rebuilt completely rather than
// redirected.
void TFormDBEdit::Private::dataSetReplaced(TDataSource&)
{
    bindControls();
}

void TFormDBEdit::Private::bindControls()
{
    // The old bindings must go before the controls are emptied below; a binding still alive could
    // take the emptied control for an edit of its field.
    bindings.clear();
    // Without a dataset there is no binding to refresh the controls, so they are emptied by hand
    // and show nothing of the former record.
    TDataSet* ds = q.DBEditDataSource.DataSet();
    if (!ds) {
        q.EditFileName->clear();
        q.CoboxApplName->setCurrentIndex(-1);
        q.CoboxTemplate->setCurrentText(QString());
        q.MemoNote->clear();
        q.DBEditLastRemark->clear();
        return;
    }
    // The returned pointer is owned by the vector. It stays valid while further bindings are
    // added, because growth moves the unique_ptr and not the object, and it ends with the next
    // bindings.clear().
    const auto bind = [this, ds](const char* field, QWidget* widget) {
        bindings.push_back(std::make_unique<TFieldBinding>(ds, QLatin1String(field), widget));
        return bindings.back().get();
    };
    // The File tab decides the file name's read-only state by the mode.
    bind("filename", q.EditFileName)->setFieldShownHandler([](TField*) {});
    // The empty handler leaves the line's read-only state as createControls set it.
    bind("lastremark", q.DBEditLastRemark)->setFieldShownHandler([](TField*) {});
    bind("template", q.CoboxTemplate);
    bind("notes", q.MemoNote);
    // A lookup box shows the type of the field, or nothing when the list does not hold it.
    QComboBox* box = q.CoboxApplName;
    bind("applname", box)->setFieldAccess(
        [box](TField* field) { box->setCurrentIndex(field ? box->findText(field->AsString()) : -1); },
        [box](TField& field) {
            // Written only when the text differs, so a box the user left alone does not mark the
            // record as changed.
            if (field.AsString() != box->currentText())
                field.SetAsString(box->currentText());
        });
}

// Rebuilds the document-type list from the rows TableAppl holds at the moment, so a filter has to
// be applied before this call. When the database is absent, not connected or its table is closed,
// the list ends up empty.
void TFormDBEdit::Private::fillApplNames()
{
    QComboBox* box = q.CoboxApplName;
    {
        // Clearing and filling a combo box changes its current index. With signals on, this would
        // look like a choice of another document type.
        const QSignalBlocker quiet(box);
        box->clear();
        TApplDatabase* applDB = q.m_databases.applDB;
        if (applDB && applDB->GetConnected() && applDB->TableAppl().Active()) {
            TFDQuery& types = applDB->TableAppl();
            // FieldNo counts from 1 and RowValue's column from 0. The loop addresses rows by
            // number and does not step the query through its records.
            const int column = types.FieldByName(QStringLiteral("applname")).FieldNo() - 1;
            for (int row = 0; row < types.RecordCount(); ++row)
                box->addItem(types.RowValue(row, column).toString());
        }
    }
    // Refilling lost the selection, as Qt selects the first item added to an empty box. Loading
    // the binding again brings back the type of the current record.
    for (const auto& binding : bindings)
        if (binding->fieldName() == QLatin1String("applname"))
            binding->load();
}

// Returns an empty string when there is no form environment or no settings path, which
// restoreGridLayout takes as nothing to read. The name is appended without a separator, so the
// path has to end with one.
QString UserSettingsFile(const char* fileName)
{
    const std::optional<TFormEnvironment> environment = CurrentFormEnvironment();
    if (!environment || environment->userSettingsPath.isEmpty())
        return {};
    return environment->userSettingsPath + QLatin1String(fileName);
}

// ---------------------------------------------------------------- creation

TFormDBEdit::TFormDBEdit(const TFormDBEditDatabases& databases, QWidget* owner)
    : QDialog(owner)
    , m_databases(databases)
{
    // The order matters. Private and the actions refer to the controls, and FormCreate uses d for
    // the grid models, the bindings and the first alignment. Until d exists, alignControls returns
    // at once, so resizing during construction is harmless.
    PrepareForm(this);
    createControls();
    d = std::make_unique<Private>(*this);
    createActions();
    FormCreate();
}

TFormDBEdit::~TFormDBEdit()
{
    FormDestroy();
    // Another dialog may have been registered with SetFormDBEdit in the meantime, and its
    // registration must survive the end of this one.
    if (g_formDBEdit == this)
        g_formDBEdit = nullptr;
}

void TFormDBEdit::createControls()
{
    setObjectName(QStringLiteral("FormDBEdit"));
    setWindowTitle(LoadResString(rsDBEditCaption));
    setSizeGripEnabled(false);
    resize(kClientWidth, kClientHeight);

    // The panels receive the address of DBEditDataSource, not a dataset, so they follow when
    // another dataset is put behind the source.
    const auto makePanel = [this](const PanelRow& row, QWidget* parent) {
        auto* panel = new TLayoutPanel(parent);
        panel->setObjectName(QLatin1String(row.name));
        panel->IniSection = QLatin1String(row.section);
        panel->LayoutDataSource = ldsDocument;
        panel->LayoutPanelType = lptEditFields;
        panel->DocDataSource = &DBEditDataSource;
        return panel;
    };
    LayoutPanelMainFields = makePanel(kMainPanel, this);
    // Also read by SetupForMode, which shows the drag bar in layout design only for a panel with
    // this flag.
    LayoutPanelMainFields->StorePanelHeight = true;
    LayoutPanelMainFields->resize(kClientWidth, kMainPanelHeight);
    // Brings the panel's size changes to eventFilter, so the tabs below follow when the drag bar
    // or a loaded layout changes its height.
    LayoutPanelMainFields->installEventFilter(this);
    SetHelpContext(LayoutPanelMainFields, kHelpMainPanel);
    CoboxApplName = new QComboBox(LayoutPanelMainFields);
    CoboxApplName->setObjectName(QStringLiteral("CoboxApplName"));
    CoboxApplName->setGeometry(8, 8, 200, 21);

    SplitterLayoutPanels = new PanelSplitter(LayoutPanelMainFields, this);
    SplitterLayoutPanels->setObjectName(QStringLiteral("SplitterLayoutPanels"));
    // Stays hidden except in layout design. While it is hidden, alignControls gives its height to
    // the tabs.
    SplitterLayoutPanels->hide();

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    for (const TabRow& row : kTabs) {
        auto* page = new QWidget;
        page->setObjectName(QLatin1String(row.name));
        PageControl->addTab(page, QString::fromUtf8(row.caption));
    }
    TabShFile = Tab(TDBEditTab::File);
    TabShScan = Tab(TDBEditTab::Scan);
    TabShPreview = Tab(TDBEditTab::Preview);
    TabShDrawing = Tab(TDBEditTab::Drawing);
    TabShCombine = Tab(TDBEditTab::Combine);
    TabShDocVers = Tab(TDBEditTab::DocVers);
    TabShToDo = Tab(TDBEditTab::ToDo);
    TabShNote = Tab(TDBEditTab::Note);
    TabShProtocol = Tab(TDBEditTab::Protocol);
    TabShOther = Tab(TDBEditTab::Other);

    // File tab
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    auto* fileGrid = new QGridLayout(TabShFile);
    FieldCaptionFileName = named(new QLabel(LoadResString(rsFileTabFileNameCaption), TabShFile), "FieldCaptionFileName");
    EditFileName = named(new QLineEdit(TabShFile), "EditFileName");
    EditFileName->setReadOnly(true);
    EditZEText = named(new QLineEdit(TabShFile), "EditZEText");
    EditZEText->setReadOnly(true);
    EditZEText->hide();
    BtnFileDlg = named(new QToolButton(TabShFile), "BtnFileDlg");
    CBReadOnly = named(new QCheckBox(TabShFile), "CBReadOnly");
    CBReadOnly->hide();
    CBCompressed = named(new QCheckBox(TabShFile), "CBCompressed");
    CBCompressed->hide();
    FieldCaptionTemplate = named(new QLabel(LoadResString(rsDBEditTemplateCaption), TabShFile), "FieldCaptionTemplate");
    CoboxTemplate = named(new QComboBox(TabShFile), "CoboxTemplate");
    // Unlike the document type, the template is free text: a path that is not in the list can be
    // typed in.
    CoboxTemplate->setEditable(true);
    BtnTemplateMenu = named(new QToolButton(TabShFile), "BtnTemplateMenu");
    BtnTemplateMenu->setText(QStringLiteral("..."));
    LabelImageFormat = named(new QLabel(LoadResString(rsDBEditImageFormatCaption), TabShFile), "LabelImageFormat");
    CoBoxImageFormat = named(new QComboBox(TabShFile), "CoBoxImageFormat");
    LabelImageFormat->hide();
    CoBoxImageFormat->hide();
    LabelFileImport = named(new QLabel(TabShFile), "LabelFileImport");
    LabelFileImport->hide();
    LinkLabelRetentionInfo = named(new QLabel(TabShFile), "LinkLabelRetentionInfo");
    LinkLabelRetentionInfo->hide();
    LinkLabelReadOnly = named(new QLabel(LoadResString(rsDBEditReadOnlyHint), TabShFile), "LinkLabelReadOnly");
    LinkLabelReadOnly->setTextFormat(Qt::RichText);
    LinkLabelReadOnly->hide();
    fileGrid->addWidget(LabelFileImport, 0, 0, 1, 3);
    BtnImpSystemPopup = named(new QToolButton(TabShFile), "BtnImpSystemPopup");
    BtnImpSystemPopup->hide();
    fileGrid->addWidget(FieldCaptionFileName, 1, 0);
    fileGrid->addWidget(EditFileName, 1, 1);
    fileGrid->addWidget(BtnImpSystemPopup, 1, 2);
    fileGrid->addWidget(EditZEText, 2, 1, 1, 2);
    fileGrid->addWidget(FieldCaptionTemplate, 3, 0);
    fileGrid->addWidget(CoboxTemplate, 3, 1);
    fileGrid->addWidget(BtnTemplateMenu, 3, 2);
    fileGrid->addWidget(LabelImageFormat, 4, 0);
    fileGrid->addWidget(CoBoxImageFormat, 4, 1, 1, 2);
    fileGrid->addWidget(LinkLabelRetentionInfo, 5, 0, 1, 3);
    fileGrid->addWidget(LinkLabelReadOnly, 6, 0, 1, 3);
    fileGrid->addWidget(BtnFileDlg, 1, 3);
    fileGrid->addWidget(CBReadOnly, 7, 0, 1, 3);
    fileGrid->addWidget(CBCompressed, 8, 0, 1, 3);
    LabelAccess = named(new QLabel(LoadResString(rsAccessCaption), TabShFile), "LabelAccess");
    DBCoBoxAccess = named(new QComboBox(TabShFile), "DBCoBoxAccess");
    DBCoBoxAccess->setToolTip(LoadResString(rsAccessHint));
    SetHelpContext(DBCoBoxAccess, kHelpAccessRights);
    LabelAccess->setBuddy(DBCoBoxAccess);
    ImageWarningAccessRights = named(new QLabel(TabShFile), "ImageWarningAccessRights");
    ImageWarningAccessRights->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    ImageWarningAccessRights->hide();
    for (QWidget* control : {static_cast<QWidget*>(LabelAccess), static_cast<QWidget*>(DBCoBoxAccess)})
        control->hide();
    fileGrid->addWidget(LabelAccess, 9, 0);
    fileGrid->addWidget(DBCoBoxAccess, 9, 1);
    fileGrid->addWidget(ImageWarningAccessRights, 9, 2);
    CoboxApplName->setToolTip(LoadResString(rsDocTypeBoxHint));
    CoboxTemplate->setToolTip(LoadResString(rsTemplateBoxHint));
    FieldCaptionTemplate->setToolTip(LoadResString(rsTemplateCaptionHint));
    FieldCaptionTemplate->setBuddy(CoboxTemplate);
    CoBoxImageFormat->setToolTip(LoadResString(rsImageFormatHint));
    SetHelpContext(CoBoxImageFormat, kHelpImageFormat);
    LabelImageFormat->setBuddy(CoBoxImageFormat);
    // Row 10 lies below the last used row, 9, and takes the spare height, which keeps the fields
    // together at the top of the tab.
    fileGrid->setRowStretch(10, 1);

    // Scan: the scanner or camera frame at the left, the page list (added with the frames) at
    // the right.
    auto* scanLayout = new QHBoxLayout(TabShScan);
    scanLayout->setContentsMargins(0, 0, 0, 0);
    PanelScanFrames = named(new QWidget(TabShScan), "PanelScanFrames");
    auto* framesLayout = new QVBoxLayout(PanelScanFrames);
    framesLayout->setContentsMargins(0, 0, 0, 0);
    scanLayout->addWidget(PanelScanFrames, 1);
    fileGrid->setColumnStretch(1, 1);

    // Preview
    auto* previewLayout = new QVBoxLayout(TabShPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    PanelPreview = named(new QWidget(TabShPreview), "PanelPreview");
    previewLayout->addWidget(PanelPreview);
    auto* framePlace = new QVBoxLayout(PanelPreview);
    framePlace->setContentsMargins(0, 0, 0, 0);
    // Only constructed here. InitializeFrame waits until TabShPreviewShow first runs, so a dialog
    // that never shows a preview does not pay for it.
    FrameZePreview = named(new TFrameZePreview(PanelPreview), "FrameZePreview");
    framePlace->addWidget(FrameZePreview);

    // The two other field panels fill their tabs.
    const auto fillTab = [](QWidget* tab, QWidget* content) {
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    };
    LayoutPanelDrawing = makePanel(kDrawingPanel, TabShDrawing);
    fillTab(TabShDrawing, LayoutPanelDrawing);
    LayoutPanelOther = makePanel(kOtherPanel, TabShOther);
    fillTab(TabShOther, LayoutPanelOther);

    // Versions, to-dos, notes and protocol
    cxDBGridDocVers = named(new QTableView(TabShDocVers), "cxDBGridDocVers");
    fillTab(TabShDocVers, cxDBGridDocVers);
    cxDBGridToDo = named(new QTableView(TabShToDo), "cxDBGridToDo");
    fillTab(TabShToDo, cxDBGridToDo);
    MemoNote = named(new QPlainTextEdit(TabShNote), "MemoNote");
    fillTab(TabShNote, MemoNote);
    auto* protocolLayout = new QVBoxLayout(TabShProtocol);
    protocolLayout->setContentsMargins(0, 0, 0, 0);
    PanelLastRemark = named(new QWidget(TabShProtocol), "PanelLastRemark");
    auto* remarkLayout = new QHBoxLayout(PanelLastRemark);
    FieldCaptionLastRemark = named(new QLabel(PanelLastRemark), "FieldCaptionLastRemark");
    DBEditLastRemark = named(new QLineEdit(PanelLastRemark), "DBEditLastRemark");
    DBEditLastRemark->setReadOnly(true);
    FieldCaptionLastRemark->setBuddy(DBEditLastRemark);
    remarkLayout->addWidget(FieldCaptionLastRemark);
    remarkLayout->addWidget(DBEditLastRemark, 1);
    cxDBGridDocPrtcl = named(new QTableView(TabShProtocol), "cxDBGridDocPrtcl");
    protocolLayout->addWidget(PanelLastRemark);
    protocolLayout->addWidget(cxDBGridDocPrtcl, 1);

    // Buttons: placed by ArrangeButtons.
    PanelButtons = named(new QFrame(this), "PanelButtons");
    PanelButtons->resize(kClientWidth, kButtonPanelHeight);
    // The mode's buttons start hidden and on top of each other at the same place; ArrangeButtons
    // spreads out those that the mode shows.
    for (const ButtonRow& row : kButtons) {
        auto* button = named(new QPushButton(LoadResString(row.caption), PanelButtons), row.name);
        button->setGeometry(kButtonGap, kButtonGap, 75, 25);
        // In a QDialog, a push button is auto-default and would take over the Enter key when
        // focused. Switched off, Enter belongs to the button SetupForMode makes the default.
        button->setAutoDefault(false);
        button->hide();
    }
    BtnOk = Button(TDBEditButton::Ok);
    BtnCancel = Button(TDBEditButton::Cancel);
    BtnImportNo = Button(TDBEditButton::ImportNo);
    BtnImportAll = Button(TDBEditButton::ImportAll);
    BtnImpCancelAll = Button(TDBEditButton::ImpCancelAll);
    BtnClearEdits = Button(TDBEditButton::ClearEdits);
    BtnMakeSQL = Button(TDBEditButton::MakeSQL);
    // Not a row of kButtons, so ArrangeButtons does not hide it; it only keeps it at the right
    // edge.
    BtnHelp = named(new QPushButton(LoadResString(rsDBEditHelp), PanelButtons), "BtnHelp");
    BtnHelp->setGeometry(kClientWidth - 75 - kButtonGap, kButtonGap, 75, 25);
    BtnHelp->setAutoDefault(false);
    PanelHighlightColor = named(new QFrame(PanelButtons), "PanelHighlightColor");
    // Left of the help button: 620 - 75 - 24 - 17 gives x 504, so the square ends at 521, 16
    // pixels before the help button at 537.
    PanelHighlightColor->setGeometry(kClientWidth - 75 - 3 * kButtonGap - 17, 12, 17, 17);
    PanelHighlightColor->setAutoFillBackground(true);
    PanelHighlightColor->hide();

    // Connected after the pages were added. The first addTab emits currentChanged, and tabChanged
    // uses d, which the constructor creates only after createControls has returned.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        RunControlHandler([this, index] { tabChanged(index); });
    });
    connect(LinkLabelReadOnly, &QLabel::linkActivated, this, [](const QString& link) {
        if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
            RunControlHandler([mainWindow, &link] { mainWindow->LinkLabelHelpLinkClick(link); });
    });
    // textChanged also fires when the program sets the text, for example when a binding loads a
    // record, so the handler must expect both typed and loaded names.
    connect(EditFileName, &QLineEdit::textChanged, this, [this] {
        const auto& handlers = FormDBEditExtensions().Actions;
        const auto it = handlers.find(QStringLiteral("EditFileNameChange"));
        if (it != handlers.end() && it->second)
            RunControlHandler([this, &it] { it->second(*this); });
    });
    // The user's choices in the template, access-rights and image-format boxes.
    const auto choice = [this](QComboBox* box, const char* handlerName) {
        // activated comes only from the user's choice, not from setCurrentIndex or setCurrentText,
        // so loading a record does not run these handlers. The captured name keeps just the
        // pointer, which is why handlerName has to be a string literal.
        connect(box, &QComboBox::activated, this,
                [this, name = QLatin1String(handlerName)] { runNamedHandler(*this, name); });
    };
    choice(CoboxTemplate, "CoboxTemplateChange");
    choice(DBCoBoxAccess, "DBCoBoxAccessChange");
    choice(CoBoxImageFormat, "CoBoxImageFormatChange");
    connect(LinkLabelRetentionInfo, &QLabel::linkActivated, this, [this](const QString&) {
        if (const auto& handler = FormDBEditExtensions().RetentionInfoLinkClick)
            RunControlHandler([this, &handler] { handler(*this); });
    });
}

void TFormDBEdit::createActions()
{
    // The object name is more than a label: executeAction uses it to find the handler of an action
    // it does not carry out itself. Renaming an action cuts it off from its handler.
    const auto action = [this](const char* name) {
        auto* item = new QAction(this);
        item->setObjectName(QLatin1String(name));
        addAction(item);
        connect(item, &QAction::triggered, this,
                [this, item] { RunControlHandler([this, item] { executeAction(item); }); });
        return item;
    };
    ActOK = action("ActOK");
    ActCancel = action("ActCancel");
    ActHelp = action("ActHelp");
    ActFileOpenDlg = action("ActFileOpenDlg");
    ActFileSearchBtn = action("ActFileSearchBtn");
    ActFileSetToAuto = action("ActFileSetToAuto");
    ActFileProperties = action("ActFileProperties");
    ActImportSystemPopup = action("ActImportSystemPopup");
    ActCoboxApplCopy = action("ActCoboxApplCopy");
    ActTemplateEdit = action("ActTemplateEdit");
    ActImportShowFileList = action("ActImportShowFileList");
    ActCoboxApplShowAll = action("ActCoboxApplShowAll");
    ActCoboxApplShowAll->setCheckable(true);
    ActClearCoBoxDocType = action("ActClearCoBoxDocType");
    ActTemplateMenu = action("ActTemplateMenu");
    ActTemplateClear = action("ActTemplateClear");
    ActTemplateNew = action("ActTemplateNew");
    ActTemplateOpen = action("ActTemplateOpen");
    ActTemplateOther = action("ActTemplateOther");
    const auto caption = [](QAction* entry, const ResText& text, const ResText* hint) {
        entry->setText(LoadResString(text));
        entry->setToolTip(hint ? LoadResString(*hint) : QString());
    };
    caption(ActClearCoBoxDocType, rsDocTypeClear, &rsDocTypeClearHint);
    caption(ActTemplateClear, rsTemplateClear, &rsTemplateClearHint);
    caption(ActTemplateNew, rsTemplateNew, &rsTemplateNewHint);
    caption(ActTemplateOpen, rsTemplateOpen, &rsTemplateOpenHint);
    caption(ActTemplateOther, rsTemplateOtherCmd, &rsTemplateOtherHint);
    ActTemplateMenu->setText(QStringLiteral("..."));
    ActTemplateMenu->setToolTip(LoadResString(rsTemplateMenuHint));
    // A tool button with a default action takes text, hint and enabled state from it and triggers
    // it on a click, so the button needs no handler of its own.
    BtnTemplateMenu->setDefaultAction(ActTemplateMenu);
    PopupCoboxAppl = new QMenu(this);
    PopupCoboxAppl->setObjectName(QStringLiteral("PopupCoboxAppl"));
    PopupCoboxAppl->addActions({ActCoboxApplCopy, ActClearCoBoxDocType, ActCoboxApplShowAll});
    CoboxApplName->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuTemplate = new QMenu(this);
    PopupMenuTemplate->setObjectName(QStringLiteral("PopupMenuTemplate"));
    CoboxTemplate->setContextMenuPolicy(Qt::CustomContextMenu);
    BtnImpSystemPopup->setDefaultAction(ActImportSystemPopup);
    BtnFileDlg->setDefaultAction(ActFileSearchBtn);
    PopupMenuImportInfo = new QMenu(this);
    PopupMenuImportInfo->setObjectName(QStringLiteral("PopupMenuImportInfo"));
    PopupMenuImportInfo->addAction(ActImportShowFileList);
    BtnImportAll->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(BtnImportAll, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        PopupMenuImportInfo->popup(BtnImportAll->mapToGlobal(position));
    });

    // Menu items: their handlers are other units' ("<name>Click").
    const auto item = [this](const char* name, QObject* parent) {
        // These entries call their handler directly and do not pass through executeAction, so the
        // event script does not see them. Their key is the object name plus "Click", for example
        // "MTemplateHelpClick".
        auto* entry = new QAction(parent);
        entry->setObjectName(QLatin1String(name));
        connect(entry, &QAction::triggered, this, [this, entry] {
            const auto& handlers = FormDBEditExtensions().Actions;
            const auto it = handlers.find(entry->objectName() + QLatin1String("Click"));
            if (it != handlers.end() && it->second)
                RunControlHandler([this, &it] { it->second(*this); });
        });
        return entry;
    };
    MTemplateHelp = item("MTemplateHelp", this);
    PopupMenuTemplate->addAction(ActTemplateClear);
    PopupMenuTemplate->addSeparator();
    PopupMenuTemplate->addActions({ActTemplateNew, ActTemplateEdit, ActTemplateOpen, ActTemplateOther});
    PopupMenuTemplate->addSeparator();
    PopupMenuTemplate->addAction(MTemplateHelp);
    // The menus' items are brought up to date by their unit before they open.
    for (QMenu* menu : {PopupCoboxAppl, PopupMenuTemplate})
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu] { runNamedHandler(*this, menu->objectName() + QLatin1String("Popup")); });
    connect(CoboxApplName, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        PopupCoboxAppl->popup(CoboxApplName->mapToGlobal(position));
    });
    connect(CoboxTemplate, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        PopupMenuTemplate->popup(CoboxTemplate->mapToGlobal(position));
    });
    PopupMenuDocVersHelp = item("PopupMenuDocVersHelp", this);

    PopupDocFilenameImpFileOp = new QMenu(LoadResString(rsDBEditFileOperation), this);
    PopupDocFilenameImpFileOp->setObjectName(QStringLiteral("PopupDocFilenameImpFileOp"));
    auto* operations = new QActionGroup(PopupDocFilenameImpFileOp);
    // At most one operation is checked, and none may be: clicking the checked entry unchecks it.
    // GetImpFileOperation throws in that state.
    operations->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const auto operation = [&](const char* name, const ResText& caption) {
        QAction* entry = item(name, PopupDocFilenameImpFileOp);
        entry->setText(LoadResString(caption));
        entry->setCheckable(true);
        operations->addAction(entry);
        PopupDocFilenameImpFileOp->addAction(entry);
        return entry;
    };
    PopupImpFileCopy = operation("PopupImpFileCopy", rsDBEditImpFileCopy);
    PopupImpFileMove = operation("PopupImpFileMove", rsDBEditImpFileMove);
    PopupImpFileLeave = operation("PopupImpFileLeave", rsDBEditImpFileLeave);
    PopupDocFilenameImpFileOp->addSeparator();
    PopupImpFileHelp = item("PopupImpFileHelp", PopupDocFilenameImpFileOp);
    PopupDocFilenameImpFileOp->addAction(PopupImpFileHelp);

    PopupDocFilename = new QMenu(this);
    PopupDocFilename->setObjectName(QStringLiteral("PopupDocFilename"));
    PopupDocFilename->addAction(ActFileSetToAuto);
    PopupDocFilename->addAction(ActFileOpenDlg);
    PopupDocFilename->addMenu(PopupDocFilenameImpFileOp);
    PopupDocFilename->addSeparator();
    PopupDocFilename->addAction(ActFileProperties);
    // Lets the owner of "ActFileSetToAutoUpdate" refresh the entry just before the menu opens,
    // instead of tracking each change of the file name.
    connect(PopupDocFilename, &QMenu::aboutToShow, this, [this] {
        const auto& handlers = FormDBEditExtensions().Actions;
        const auto it = handlers.find(QStringLiteral("ActFileSetToAutoUpdate"));
        if (it != handlers.end() && it->second)
            RunControlHandler([this, &it] { it->second(*this); });
    });

    // The panels' context menu: the main window's pick-list command.
    PopupMenuLayoutPanels = new QMenu(this);
    PopupMenuLayoutPanels->setObjectName(QStringLiteral("PopupMenuLayoutPanels"));
    // Created without a text. The caption and visibility are fetched from the main window each
    // time the menu is asked for, in connectPanelEvents.
    PopupPanelChoiceLists = PopupMenuLayoutPanels->addAction(QString());
    PopupPanelChoiceLists->setObjectName(QStringLiteral("PopupPanelChoiceLists"));
    connect(PopupPanelChoiceLists, &QAction::triggered, this, [] {
        if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
            RunControlHandler([mainWindow] { mainWindow->ExecuteAction(QStringLiteral("ActOptionsChoiceLists")); });
    });

    connect(BtnOk, &QPushButton::clicked, ActOK, &QAction::trigger);
    // A push button has no default action, so the enabled state is copied by hand on each change
    // of ActOK. Text and hint are copied once, in loadCaptions.
    connect(ActOK, &QAction::changed, BtnOk, [this] { BtnOk->setEnabled(ActOK->isEnabled()); });
    connect(BtnHelp, &QPushButton::clicked, ActHelp, &QAction::trigger);
    for (const ButtonRow& row : kButtons) {
        QPushButton* button = Button(row.button);
        // Cancel and Discard close the dialog directly with their result. BtnCancel thus does not
        // go through ActCancel, nor through the event script in executeAction.
        if (row.modalResult != 0) {
            connect(button, &QPushButton::clicked, this, [this, result = row.modalResult] { CloseWithResult(result); });
        } else if (row.button != TDBEditButton::Ok) {
            connect(button, &QPushButton::clicked, this, [this, button] {
                const auto& handlers = FormDBEditExtensions().Actions;
                const auto it = handlers.find(button->objectName() + QLatin1String("Click"));
                if (it != handlers.end() && it->second)
                    RunControlHandler([this, &it] { it->second(*this); });
            });
        }
    }
}

// Forwards the panel's questions to the main window, which is looked up at each call. Without a
// main window the reference parameters keep the values the panel passed in. The two size events
// are answered by the dialog itself.
void TFormDBEdit::connectPanelEvents(TLayoutPanel& panel)
{
    panel.OnGetControlProperties = [](TLayoutPanelCore& sender, TZeLayControl& control) {
        if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
            mainWindow->LayoutPanelGetControlProperties(sender, control);
    };
    panel.OnGetPickList = [](TLayoutPanel& sender, const QString& fieldName, TPickLines& items, bool& extended,
                             const TSvgImageList*& images) {
        if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
            mainWindow->LayoutPanelGetPickList(sender, fieldName, items, extended, images);
    };
    panel.OnExecuteMacro = [](TLayoutPanel& sender, const QString& macro, QString& text, int& number) {
        if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
            mainWindow->LayoutPanelExecuteMacro(sender, macro, text, number);
    };
    panel.OnEditList = [](TLayoutPanelAccess& sender, QWidget* component, const QString& fieldName) {
        if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
            mainWindow->LayoutPanelEditList(sender, component, fieldName);
    };
    panel.OnRefreshList = [](TLayoutPanelAccess& sender, QWidget* component, const QString& fieldName) {
        if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
            mainWindow->LayoutPanelRefreshList(sender, component, fieldName);
    };
    panel.OnGetIsFormResized = [this](TLayoutPanelCore&, bool& resized) {
        // Compares with the size taken in FormCreate, before stored settings are loaded, so a size
        // restored from the user's settings also counts as resized.
        resized = FormIsResized(State.FOriFormSize);
    };
    panel.OnResetFormSize = [this](TLayoutPanelCore&) { ResetFormSize(); };
    panel.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&panel, &QWidget::customContextMenuRequested, this, [this, &panel](const QPoint& position) {
        // Asked anew at each right click, as the main window may change the command's caption or
        // hide it. When it is hidden the menu stays closed, since it would have no visible entry.
        const TMainWindowActionInfo choiceLists = MainWindowAction(QStringLiteral("ActOptionsChoiceLists"));
        PopupPanelChoiceLists->setText(choiceLists.Caption);
        PopupPanelChoiceLists->setVisible(choiceLists.Visible);
        if (choiceLists.Visible)
            PopupMenuLayoutPanels->popup(panel.mapToGlobal(position));
    });
}

void TFormDBEdit::loadCaptions()
{
    const auto set = [](QAction* action, const QString& caption, const QString& hint) {
        // Only a null caption keeps the action's present text; an empty but non-null one clears
        // it. The hint is replaced in either case.
        if (!caption.isNull())
            action->setText(caption);
        action->setToolTip(hint);
    };
    set(ActOK, LoadResString(rsDBEditOk), LoadResString(rsDBEditOkHint));
    BtnOk->setText(ActOK->text());
    BtnOk->setToolTip(ActOK->toolTip());
    set(ActCancel, LoadResString(rsDBEditCancel), LoadResString(rsDBEditCancelHint));
    BtnCancel->setText(LoadResString(rsDBEditCancel));
    BtnCancel->setToolTip(LoadResString(rsDBEditCancelHint));
    BtnImpCancelAll->setText(LoadResString(rsDBEditCancel));
    BtnImpCancelAll->setToolTip(LoadResString(rsDBEditImpCancelAllHint));
    BtnImportNo->setToolTip(LoadResString(rsDBEditImportNoHint));
    BtnImportAll->setToolTip(LoadResString(rsDBEditImportAllHint));
    set(ActImportShowFileList, LoadResString(rsDBEditImportFileList), LoadResString(rsDBEditImportFileListHint));
    set(ActCoboxApplShowAll, LoadResString(rsDBEditShowAll), LoadResString(rsDBEditShowAllHint));
    set(ActHelp, LoadResString(rsDBEditHelp), LoadResString(rsDBEditHelpHint));
    BtnHelp->setText(ActHelp->text());
    BtnHelp->setToolTip(ActHelp->toolTip());
    set(ActFileOpenDlg, LoadResString(rsDBEditBrowse), LoadResString(rsDBEditBrowse));
    set(ActFileSetToAuto, LoadResString(rsFileTabAutomatic), LoadResString(rsFileTabAutomaticHint));
    ActFileSearchBtn->setToolTip(LoadResString(rsDBEditBrowse));
    ActFileSearchBtn->setText(QStringLiteral("..."));
    CBReadOnly->setToolTip(LoadResString(rsFileTabReadOnlyHint));
    CBCompressed->setText(LoadResString(rsFileTabCompressed));
    CBCompressed->setToolTip(LoadResString(rsFileTabCompressedHint));
    const TMainWindowActionInfo properties = MainWindowAction(QStringLiteral("ActDocApiShowPropDlg"));
    set(ActFileProperties, properties.Caption, properties.Hint);
    ActImportSystemPopup->setToolTip(MainWindowAction(QStringLiteral("ActDocPopupSystemMenu")).Hint);
    set(ActCoboxApplCopy, LoadResString(rsDBEditCopy), StripAccelerators(LoadResString(rsDBEditCopy)));
    // The loaded texts replace the captions from kTabs for the File, Preview, Drawing, Versions
    // and To-do pages. The other five pages keep the caption of the table.
    PageControl->setTabText(int(TDBEditTab::File), LoadResString(rsDBEditFileTab));
    EditZEText->setText(LoadResString(rsInternalDocument));
    set(ActTemplateEdit, LoadResString(rsDBEditProperties), LoadResString(rsDBEditPropertiesHint));
    set(MTemplateHelp, LoadResString(rsDBEditHelp),
        SafeFormat(LoadResString(rsDBEditHelpTopic), {LoadResString(rsDBEditDocTemplates)}));
    PopupImpFileHelp->setText(LoadResString(rsDBEditHelp));
    set(PopupMenuDocVersHelp, LoadResString(rsDBEditHelp),
        SafeFormat(LoadResString(rsDBEditHelpTopic), {LoadResString(rsDBEditDocVersions)}));
    PageControl->setTabText(int(TDBEditTab::Preview), LoadResString(rsDBEditPreviewTab));
    PageControl->setTabText(int(TDBEditTab::Drawing), LoadResString(rsDBEditDrawingTab));
    PageControl->setTabText(int(TDBEditTab::DocVers),
                            InsertAccelerator(LoadResString(rsDBEditVersionsTab), QStringLiteral("r")));
    PageControl->setTabText(int(TDBEditTab::ToDo),
                            InsertAccelerator(LoadResString(rsDBEditToDoTab), QStringLiteral("g")));
    // The grids show the hint on the status line only: their cells show their own texts.
    for (QTableView* grid : {cxDBGridDocVers, cxDBGridToDo})
        grid->setStatusTip(LoadResString(rsDBEditGridHint));
    const QString lastEvents = LoadResString(rsDBEditLastEvents);
    // The first letter of the loaded text becomes the accelerator, so it fits whatever wording the
    // resource has.
    FieldCaptionLastRemark->setText(InsertAccelerator(lastEvents, lastEvents.left(1)));
    FieldCaptionLastRemark->setToolTip(lastEvents);
}

void TFormDBEdit::createGridModels()
{
    TArchiveDB* archive = m_databases.archive;
    // Without an archive the version and history grids stay without a model.
    if (!archive)
        return;
    std::vector<std::pair<QString, QString>> columns;
    for (const ColumnRow& column : kDocVersColumns)
        columns.emplace_back(QLatin1String(column.field), LoadResString(column.caption));
    // The result is not stored because the grid is the model's parent. If the query is already
    // open, the callback runs inside this constructor, so d must exist by now. The flag is set
    // before the file is read and therefore says that columns have come, not that a stored layout
    // was found.
    new CaptionedDataSetModel(&archive->QueryDocVers(), columns, true, cxDBGridDocVers,
                              [this, layoutFile = UserSettingsFile(kDocVersGridLayout)] {
                                  d->docVersGridLoaded = true;
                                  return restoreGridLayout(cxDBGridDocVers, layoutFile);
                              });
    // Shows the history columns as the query returns them. Only the hash column gets a caption,
    // and no stored layout is read for this grid here.
    new CaptionedDataSetModel(&archive->QueryHistory(),
                              {{QStringLiteral("hash"), LoadResString(rsDBEditFileHash)}}, false,
                              cxDBGridDocPrtcl);
}

void TFormDBEdit::FormCreate()
{
    // 1.
    State.FFramePreviewMustInit = true;
    State.FFirstShow = true;
    ImportSource = ipsNone;
    // May be null; SetupForMode then counts no import items.
    pImporter = ProgramImporterAccess();
    // 2.
    if (TArchiveDB* archive = m_databases.archive)
        DataSourceHistory.SetDataSet(&archive->QueryHistory());
    // 3.
    State.FOriFormSize = zv::StoreFormSize(this);
    State.FPanelMainOriHeight = LayoutPanelMainFields->height();
    PageControl->setCurrentIndex(0);
    // 4.
    State.FImpAllModifiedFields.clear();
    // 5.
    createGridModels();
    // 6.
    const int dropDownCount = ConfigurationOrDefaults().DropDownCount;
    for (QComboBox* box : {CoboxTemplate, CoBoxImageFormat, CoboxApplName})
        box->setMaxVisibleItems(dropDownCount);
    // 7.
    for (TLayoutPanel* panel : {LayoutPanelMainFields, LayoutPanelDrawing, LayoutPanelOther})
        connectPanelEvents(*panel);
    const TFormDBEditExtensions& extensions = FormDBEditExtensions();
    // Runs within the constructor, so extensions that add frames have to be installed before the
    // dialog is created.
    if (extensions.InitScanFrames)
        extensions.InitScanFrames(*this);
    if (extensions.InitCombineFrame)
        extensions.InitCombineFrame(*this);
    // 8.
    loadCaptions();
    AdjustPanelToStyle(this, LayoutPanelMainFields);
    TZeFont grey;
    // Starts from the control's own font, so that greying it keeps family and size.
    grey.Font = EditZEText->font();
    SetFontGrayed(grey, true);
    ApplyFont(EditZEText, grey);

    // The first binding, made after the captions are set. Later ones come through dataSetReplaced.
    d->bindControls();
    alignControls();
}

// ---------------------------------------------------------------- components

QPushButton* TFormDBEdit::Button(TDBEditButton button) const
{
    for (const ButtonRow& row : kButtons)
        if (row.button == button)
            return PanelButtons->findChild<QPushButton*>(QLatin1String(row.name), Qt::FindDirectChildrenOnly);
    return nullptr;
}

QWidget* TFormDBEdit::Tab(TDBEditTab tab) const
{
    return PageControl->widget(int(tab));
}

bool TFormDBEdit::TabVisible(TDBEditTab tab) const
{
    return PageControl->isTabVisible(int(tab));
}

bool TFormDBEdit::TabEnabled(TDBEditTab tab) const
{
    return PageControl->isTabEnabled(int(tab));
}

void TFormDBEdit::setTabVisible(TDBEditTab tab, bool visible)
{
    // A hidden page keeps its place in the tab widget, so the cast from the enum to the index
    // stays right. Removing the page instead would shift the pages behind it.
    PageControl->setTabVisible(int(tab), visible);
}

void TFormDBEdit::setTabsEnabled(bool enabled)
{
    for (const TabRow& row : kTabs)
        PageControl->setTabEnabled(int(row.tab), enabled);
}

// An operation must be checked before the call. With none checked there is no default, and an
// exception is raised, so a file is not moved or copied on a guess. "Leave" maps to ifoNone.
TImpFileOperation TFormDBEdit::GetImpFileOperation() const
{
    if (PopupImpFileCopy->isChecked())
        return ifoCopy;
    if (PopupImpFileMove->isChecked())
        return ifoMove;
    if (PopupImpFileLeave->isChecked())
        return ifoNone;
    throw EZeError(QStringLiteral("TFormDBEdit.GetImpFileOperation, FileOperation not set"));
}

void TFormDBEdit::SetImpFileOperation(TImpFileOperation operation)
{
    // Checking one entry unchecks the others through their action group. The switch has no default
    // branch; a value outside the enum reaches the exception below.
    switch (operation) {
    case ifoCopy:
        PopupImpFileCopy->setChecked(true);
        return;
    case ifoMove:
        PopupImpFileMove->setChecked(true);
        return;
    case ifoNone:
        PopupImpFileLeave->setChecked(true);
        return;
    }
    throw EZeError(QStringLiteral("TFormDBEdit.SetImpFileOperation, unknown FileOperation"));
}

// Gives an empty string without a dataset, with a closed one or for an unknown field, so callers
// cannot tell these cases from an empty value.
QString TFormDBEdit::fieldText(const QString& fieldName) const
{
    TDataSet* ds = DBEditDataSource.DataSet();
    const TField* field = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    return field ? field->AsString() : QString();
}

// Stacks the main panel, the optional drag bar, the tabs and the button row. At 620 by 528 with a
// panel of 160, the buttons start at 487 and the tabs take 160 to 487; with the bar shown the tabs
// start at 165 and are 322 high.
void TFormDBEdit::alignControls()
{
    // Setting the panel's geometry below can send a resize event that leads back here through
    // eventFilter. The flag ends that recursion, and the guard clears it on leaving.
    if (!d || d->aligning)
        return;
    d->aligning = true;
    const auto done = qScopeGuard([this] { d->aligning = false; });
    const int w = width();
    int y = LayoutPanelMainFields->height();
    LayoutPanelMainFields->setGeometry(0, 0, w, y);
    // isHidden tells whether the bar itself was hidden. isVisible would also be false as long as
    // the dialog is not on the screen, and the bar would then get no place.
    if (!SplitterLayoutPanels->isHidden()) {
        SplitterLayoutPanels->setGeometry(0, y, w, kSplitterHeight);
        y += kSplitterHeight;
    }
    PanelButtons->setGeometry(0, height() - kButtonPanelHeight, w, kButtonPanelHeight);
    // A panel taller than the dialog would give a negative height, so it stops at 0.
    PageControl->setGeometry(0, y, w, std::max(0, height() - kButtonPanelHeight - y));
    BtnHelp->move(PanelButtons->contentsRect().width() - BtnHelp->width() - kButtonGap, BtnHelp->y());
}

void TFormDBEdit::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    alignControls();
}

bool TFormDBEdit::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed. It goes on to the base class, and the panel still handles its
    // own resize.
    if (watched == LayoutPanelMainFields && event->type() == QEvent::Resize)
        alignControls();
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- showing

int TFormDBEdit::ShowModal()
{
    return exec();
}

void TFormDBEdit::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance when the window is
    // restored after being minimised. Running FormShow for them would throw away the state the
    // user is working in.
    if (!event->spontaneous())
        RunControlHandler([this] { FormShow(); });
    // Called after FormShow, so QDialog handles the showing with size, buttons and default button
    // already set for the mode.
    QDialog::showEvent(event);
}

void TFormDBEdit::FormShow()
{
    // While set, tabChanged does not run the tabs' show handlers, although the steps below may
    // switch pages several times. The guard also clears it on the early return for layout design
    // and on an exception.
    d->settingUp = true;
    const auto setUp = qScopeGuard([this] { d->settingUp = false; });
    const TFormDBEditExtensions& extensions = FormDBEditExtensions();
    const auto run = [this](const TFormDBEditExtensions::TFormEvent& handler) {
        if (handler)
            handler(*this);
    };
    TArchiveDB* archive = m_databases.archive;

    // 1.
    PanelHighlightColor->hide();
    // 2.
    if (State.FFirstShow) {
        // Settings and layout are loaded at the first show only; later showings reuse the panels'
        // controls.
        LoadFormSettingsSafe(this);
        // A layout that fails to load is shown as an error; the dialog is still set up for the mode.
        if (archive && archive->GetConnected() && !archive->LayoutFileName().isEmpty()
            && QFileInfo::exists(archive->LayoutFileName())) {
            RunControlHandler([this, archive] {
                // The old controls are removed first, or the loaded ones would be added beside
                // them.
                DestroyLayout();
                LoadLayout(archive->LayoutFileName());
            });
        }
        // Reached even after a failed layout, because RunControlHandler keeps the error to itself.
        // The layout is not tried again at the next show.
        State.FFirstShow = false;
        run(extensions.BuildDocNumberMenu);
    }
    // 3.
    State.FImpAllModifiedFields.clear();
    PreviewDocVersion = false;
    // 4.
    if (g_docEditTabIndex >= 0 && g_docEditTabIndex < PageControl->count())
        PageControl->setCurrentIndex(g_docEditTabIndex);
    // 5.
    ApplyGridViewOptions(cxDBGridDocVers, false);
    ApplyGridViewOptions(cxDBGridToDo, false);
    // The history cells hold longer texts: starting from the general grid options, rows may grow
    // with their content up to four lines.
    TGridViewOptions history = GridViewOptionsFor(ConfigurationOrDefaults(), false);
    history.CellMaxLineCount = 4;
    history.CellAutoHeight = true;
    ApplyGridViewOptions(cxDBGridDocPrtcl, history);
    cxDBGridDocPrtcl->setProperty("zvDeletingAllowed", AdminActive);
    // 6.
    run(extensions.FilterDocTypeList);
    // Must follow the filter step, since the box is filled from the rows the filtered table then
    // holds.
    d->fillApplNames();
    run(extensions.SetupAccessCombo);
    // 7.
    setAcceptDrops(false);
    // Steps 8 and 11 depend on each other: UpdateCaption reads the enabled state of ActOK, so
    // UpdateOkEnabled has to come before it, and SetupForMode must have set the bare caption.
    State.FDocNumberIsCreated = false;
    // 8.
    UpdateOkEnabled();
    run(extensions.SyncReadOnlyFromFields);
    // 9.
    if (DBEditMode == demSceyeScan)
        run(extensions.CreateSceyeFrame);
    // 10.
    if (extensions.SetPageListGoBDMode)
        extensions.SetPageListGoBDMode(*this, archive && archive->HasGoBDMode());
    // 11.
    SetupForMode();
    UpdateCaption();
    // 12.
    if (DBEditMode == demLayDesign)
        return;
    // SetupForMode has just decided about the template box; its label and menu button follow it
    // here. isHidden is used because the dialog itself is not visible yet.
    const bool templateBox = !CoboxTemplate->isHidden();
    FieldCaptionTemplate->setVisible(templateBox);
    BtnTemplateMenu->setVisible(templateBox);
    run(extensions.UpdateFieldControls);
    // The document-type rules end with the file controls; without them those still follow the
    // showing.
    if (extensions.DocTypeChanged)
        extensions.DocTypeChanged(*this);
    else
        run(extensions.UpdateFileControls);
    // Marks the versions, protocol and to-do data as outdated, since the dialog may now stand on
    // another record.
    State.FMustUpdateDocVers = true;
    State.FMustUpdatePrtcl = true;
    State.FMustUpdateTodo = true;
    // Cleared before the call below: the page changes during setup were ignored, and now the page
    // that ended up current gets its show handler once.
    d->settingUp = false;
    runTabShow(PageControl->currentWidget());
    // Keeps the starting values as "field=value" lines, one for each field, taken after the
    // handlers above have had their chance to change the record. Layout design has already
    // returned and leaves the list empty.
    if (TDataSet* ds = DBEditDataSource.DataSet(); ds && ds->Active())
        for (int i = 0; i < ds->FieldCount(); ++i)
            State.FImpAllModifiedFields << ds->Fields(i).FieldName() + u'=' + ds->Fields(i).AsString();
    if (DBEditMode == demTwainScan)
        run(extensions.FocusScanButton);
}

// In edit mode OK needs a connected archive and the right to change this document; replacing
// values needs the document table as source. Other modes keep OK enabled. The read-only link is
// shown exactly when OK is disabled.
void TFormDBEdit::UpdateOkEnabled()
{
    bool enabled = true;
    TArchiveDB* archive = m_databases.archive;
    if (DBEditMode == demEdit)
        enabled = archive && archive->GetConnected() && archive->AllowUserToEditCurrDocAttr();
    else if (DBEditMode == demReplaceValues)
        enabled = archive && archive->DocTableSource() == dtsDocument;
    ActOK->setEnabled(enabled);
    LinkLabelReadOnly->setVisible(!enabled);
}

void TFormDBEdit::UpdateCaption()
{
    // Outside edit mode the caption is used as it is. In edit mode it is put into a pattern that
    // tells editing from viewing, decided by whether OK is enabled.
    if (DBEditMode != demEdit) {
        setWindowTitle(State.FFormCaption);
        return;
    }
    const ResText& pattern = ActOK->isEnabled() ? rsDBEditCaptionEditing : rsDBEditCaptionViewing;
    setWindowTitle(SafeFormat(LoadResString(pattern), {State.FFormCaption}));
}

void TFormDBEdit::ArrangeButtons(TDBEditButtons shown, TDBEditButtons hidden)
{
    for (const TDBEditButton button : hidden)
        Button(button)->hide();
    // Places the shown buttons from left to right in the order the set yields them. With buttons
    // 75 wide they land at x 8, 91 and 174; the y position stays as created.
    int x = kButtonGap;
    for (const TDBEditButton button : shown) {
        QPushButton* control = Button(button);
        control->move(x, control->y());
        control->show();
        x += control->width() + kButtonGap;
    }
    BtnHelp->move(PanelButtons->contentsRect().width() - BtnHelp->width() - kButtonGap, BtnHelp->y());
}

// Collects what DBEditModeTabs needs to know and decides nothing itself. Without an open dataset
// the document type and the combined flag keep their defaults.
TDBEditTabFacts TFormDBEdit::tabFacts()
{
    TDBEditTabFacts facts;
    TDataSet* ds = DBEditDataSource.DataSet();
    if (ds && ds->Active()) {
        facts.docType = DocTypeFromField(ds->FindField(QStringLiteral("doctype")));
        const TField* combined = ds->FindField(QStringLiteral("combincnt"));
        // A null counter is tested separately and counts as no links.
        facts.combined = combined && !combined->IsNull() && combined->AsInteger() > 0;
    }
    facts.applDBConnected = m_databases.applDB && m_databases.applDB->GetConnected();
    facts.docFileExists = IsExistingFile(fieldText(QStringLiteral("filename")));
    facts.importFileExists = IsExistingFile(ImportSourceFile);
    // A panel counts as filled when the loaded layout put at least one control on it.
    facts.drawingFilled = !LayoutPanelDrawing->Controls().isEmpty();
    facts.otherFilled = !LayoutPanelOther->Controls().isEmpty();
    return facts;
}

void TFormDBEdit::SetupForMode()
{
    const TFormDBEditExtensions& extensions = FormDBEditExtensions();
    const auto run = [this](const TFormDBEditExtensions::TFormEvent& handler) {
        if (handler)
            handler(*this);
    };
    // Hidden before the size is restored; a bar left over from layout design would otherwise keep
    // its strip between the panel and the tabs.
    SplitterLayoutPanels->hide();
    RestoreFormSize(State.FNormalFormSize);
    // Lay out even when the size stayed (no resize then): the splitter's place goes to the tabs.
    alignControls();

    const TDBEditModeSetup setup = DBEditModeSetup(DBEditMode);
    const TDBEditButtons all{TDBEditButton::Ok,         TDBEditButton::Cancel,     TDBEditButton::ImportNo,
                             TDBEditButton::ImportAll,  TDBEditButton::ImpCancelAll, TDBEditButton::ClearEdits,
                             TDBEditButton::MakeSQL};
    // The SQL button needs two things: the main window's command must be visible and the query
    // window must be installed.
    const TDBEditButtons shown = DBEditModeButtons(DBEditMode, pImporter ? pImporter->GetItemCount() : 0,
                                                   MainWindowAction(QStringLiteral("ActSearchDefineSQL")).Visible
                                                       && SqlQueryWindowInstalled());
    // The hidden set is the complement of the shown one, so each button is in exactly one set.
    // With all as 1111111 and shown as 0000011, hidden is 1111100.
    ArrangeButtons(shown, TDBEditButtons::fromBits(all.bits() & ~shown.bits()));
    // The setup may leave a property open: an unchanged default, no caption, help context 0 or no
    // template setting. The dialog then keeps what was set before, which matters when it is reused
    // for another mode.
    if (setup.okDefault != TOkDefault::Unchanged)
        BtnOk->setDefault(setup.okDefault == TOkDefault::Yes);
    if (setup.caption)
        State.FFormCaption = Capitalize(LoadResString(*setup.caption));
    if (setup.helpContext != 0)
        State.FHelpContext = setup.helpContext;
    if (setup.templateBoxVisible)
        CoboxTemplate->setVisible(*setup.templateBoxVisible);
    setAcceptDrops(setup.acceptsDrops);

    CoboxApplName->setEnabled(true);
    LabelFileImport->setVisible(DBEditMode == demImport);
    // Hidden for each mode first, and shown again only in edit mode for an archive that uses
    // retention periods.
    LinkLabelRetentionInfo->setVisible(false);
    if (extensions.SetScannerFrameEnabled)
        extensions.SetScannerFrameEnabled(*this, DBEditMode == demTwainScan);

    switch (DBEditMode) {
    case demEdit: {
        // The caption prefers the document number and falls back to the record's id when the
        // number is empty.
        QString number = fieldText(QStringLiteral("docno"));
        if (number.isEmpty())
            number = fieldText(QStringLiteral("docid"));
        TDataSet* ds = DBEditDataSource.DataSet();
        const TField* created = ds && ds->Active() ? ds->FindField(QStringLiteral("createdate")) : nullptr;
        // A missing or null creation date gives an empty text in the caption rather than an
        // invented date.
        const QString date = created && !created->IsNull() ? DateToText(created->AsDateTime().date()) : QString();
        State.FFormCaption =
            SafeFormat(LoadResString(rsDBEditCaptionEdit), {number, date, fieldText(QStringLiteral("username"))});
        TArchiveDB* archive = m_databases.archive;
        if (archive && archive->GetConnected() && archive->UseRetentionPeriods()) {
            LinkLabelRetentionInfo->setText(archive->CurrDocument().RetentionPeriodInfo());
            LinkLabelRetentionInfo->setVisible(true);
        }
        run(extensions.UpdateHighlightColor);
        break;
    }
    case demImport:
        run(extensions.SetupImport);
        break;
    case demTwainScan:
    case demSceyeScan:
        run(extensions.SetupScan);
        break;
    case demLayDesign:
        SplitterLayoutPanels->setVisible(LayoutDesignerPanel && LayoutDesignerPanel->StorePanelHeight);
        // Makes room for the bar that has just been shown, before the design starts and places the
        // window.
        alignControls();
        startLayoutDesign();
        break;
    case demMailMerge:
        setupMailMerge();
        break;
    case demInsert:
    case demReplaceValues:
    case demSearchEx:
        break;
    }
    // The tabs are chosen last, so tabFacts sees the record and the import file as the branch
    // above left them.
    setupTabs(DBEditMode);
}

void TFormDBEdit::setupTabs(TDBEditMode mode)
{
    const TDBEditModeSetup setup = DBEditModeSetup(mode);
    // Remembered before pages are hidden: QTabWidget switches to another page by itself when the
    // current one disappears.
    QWidget* active = setup.activeTab ? Tab(*setup.activeTab) : PageControl->currentWidget();
    const TDBEditTabs shown = DBEditModeTabs(mode, tabFacts());
    for (const TabRow& row : kTabs)
        setTabVisible(row.tab, shown.contains(row.tab));
    cxDBGridDocPrtcl->setVisible(setup.protocolGrid);

    if (const auto& update = FormDBEditExtensions().UpdateImageFormatVisible)
        update(*this);
    // Runs after the mode's choice and can only hide more pages, so a protected page stays hidden
    // whatever the mode asks for.
    if (!ConfigurationOrDefaults().ProtectedControls.isEmpty())
        for (const TabRow& row : kTabs)
            if (IsControlProtected(Tab(row.tab)))
                setTabVisible(row.tab, false);
    // The wanted page may have been hidden by the mode or by protection; the File page is the
    // fallback.
    const int index = active ? PageControl->indexOf(active) : -1;
    if (index < 0 || !PageControl->isTabVisible(index))
        active = TabShFile;
    PageControl->setCurrentWidget(active);
    // Set by hand because setCurrentWidget emits nothing when the page is already current, and
    // tabChanged compares with this value at the next switch.
    d->lastTab = active;
}

void TFormDBEdit::startLayoutDesign()
{
    // Does nothing without a panel to design, or when the designer is already active, as can
    // happen when the dialog is shown again.
    if (DBEditLayoutDesignerActive() || !LayoutDesignerPanel)
        return;
    State.FMustInitSceyeSize = true;
    // Stays null when the main panel is designed, since that one lies on the dialog itself and not
    // on a page. The pages are then all disabled.
    QWidget* designedTab = nullptr;
    for (const TabRow& row : kTabs)
        if (Tab(row.tab)->isAncestorOf(LayoutDesignerPanel))
            designedTab = Tab(row.tab);
    // All pages are disabled first and the designed one is enabled again, so the user cannot leave
    // it while the designer works on its panel.
    setTabsEnabled(false);
    if (designedTab) {
        const int index = PageControl->indexOf(designedTab);
        PageControl->setTabVisible(index, true);
        PageControl->setTabEnabled(index, true);
        PageControl->setCurrentIndex(index);
        LayoutPanelMainFields->setEnabled(false);
    }
    // Vertically in the middle of the screen; left far enough that the designer fits beside it.
    const QWidget& designer = DBEditLayoutDesigner();
    // Before the designer has been shown, its frame may not have its real width yet, so the larger
    // of frame and size hint is used.
    const int designerWidth = std::max(designer.frameGeometry().width(), designer.sizeHint().width());
    if (const QScreen* screen = this->screen()) {
        const QRect space = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveTop(space.top() + (space.height() - frame.height()) / 2);
        // QRect::right() is one less than the real edge, hence the + 1. On a space from 0 to 1920
        // with the dialog 640 wide at x 900 and a designer of 500, 1140 exceeds the remaining
        // 1020, so the dialog moves to 1920 - 640 - 500 = 780. It is not pushed past the left
        // edge.
        if (frame.width() + designerWidth > space.right() + 1 - frame.left())
            frame.moveLeft(std::max(space.left(), space.right() + 1 - frame.width() - designerWidth));
        move(frame.topLeft());
    }
    // Shown last, when the dialog has reached its final place.
    ShowDBEditLayoutDesigner(*LayoutDesignerPanel);
}

void TFormDBEdit::setupMailMerge()
{
    // FormShow later reads this state and hides the template's label and menu button along with
    // the box.
    CoboxTemplate->hide();
    TDataSet* ds = DBEditDataSource.DataSet();
    TApplDatabase* applDB = m_databases.applDB;
    if (ds && ds->Active() && applDB && applDB->GetConnected()) {
        TField& applName = ds->FieldByName(QStringLiteral("applname"));
        const QString current = applDB->CurrApplName();
        // Compared first, so a record that already has the current document type is not put into
        // edit state for nothing.
        if (applName.AsString() != current) {
            // Only a dataset in browse state needs Edit; in another state, such as an insert
            // already begun, the call is left out.
            if (ds->State() == dsBrowse)
                ds->Edit();
            applName.SetAsString(current);
        }
    }
    setLookupBoxesEnabled(false);
    if (const auto& changed = FormDBEditExtensions().DocTypeChanged)
        changed(*this);
}

void TFormDBEdit::setLookupBoxesEnabled(bool enabled)
{
    // The contact lookups of the fields (tag 145) would write contact keys the mail merge does
    // not read.
    for (TLayoutPanel* panel : {LayoutPanelMainFields, LayoutPanelDrawing, LayoutPanelOther})
        for (QWidget* control : panel->Controls())
            if (LayoutTag(control) == 145)
                control->setEnabled(enabled);
}

// ---------------------------------------------------------------- tabs

void TFormDBEdit::tabChanged(int index)
{
    QWidget* now = PageControl->widget(index);
    // Leaving the preview ends the view of a chosen version. The next visit shows the document's
    // own file again.
    if (d->lastTab == TabShPreview && now != TabShPreview)
        PreviewDocVersion = false;
    d->lastTab = now;
    if (!d->settingUp)
        runTabShow(now);
}

// Called by tabChanged for the user's switches and once by FormShow for the first page. Versions,
// links, to-dos and protocol share one handler, which gets the page to tell them apart; pages
// without a branch need no work.
void TFormDBEdit::runTabShow(QWidget* tab)
{
    const TFormDBEditExtensions& extensions = FormDBEditExtensions();
    if (tab == TabShPreview)
        TabShPreviewShow();
    else if (tab == TabShScan && extensions.TabShScanShow)
        extensions.TabShScanShow(*this);
    else if ((tab == TabShDocVers || tab == TabShCombine || tab == TabShToDo || tab == TabShProtocol)
             && extensions.InfoTabShow)
        extensions.InfoTabShow(*this, tab);
}

// Picks the file in this order: the chosen version's file, the record's file name, then the import
// source if the record's file does not exist. During an edit of the file name the last step is
// left out, so the preview does not jump back to the import source while a name is half typed.
void TFormDBEdit::TabShPreviewShow(bool causedByFileNameEdit)
{
    TArchiveDB* archive = m_databases.archive;
    TApplDatabase* applDB = m_databases.applDB;
    QString fileName;
    if (PreviewDocVersion && archive) {
        fileName = archive->CurrDocVersionFileName();
    } else {
        fileName = fieldText(QStringLiteral("filename"));
        if (!IsExistingFile(fileName) && !causedByFileNameEdit)
            fileName = ImportSourceFile;
    }
    // Done once, at the first preview. The frame must be initialised before DoPreview.
    if (State.FFramePreviewMustInit) {
        FrameZePreview->InitializeFrame();
        FrameZePreview->SetIsOnFormDBEdit(true);
        State.FFramePreviewMustInit = false;
    }
    const QString previewAction = QStringLiteral("ActDocPreview");
    // The preview needs the visible main window command and a document state that does not lock
    // it. Without an archive there is no state to lock it, so the command alone decides.
    const bool allowed = MainWindowAction(previewAction).Visible
        && !(archive && archive->DocStateLockedFor({previewAction}, fieldText(QStringLiteral("state"))));
    // Without a connected application database the type cannot be looked up, and the preview is
    // left to choose by itself with pvtAuto and dctUnknown.
    const bool typeKnown = applDB && applDB->GetConnected();
    FrameZePreview->DoPreview(fileName, typeKnown ? applDB->CurrPreviewType() : pvtAuto,
                              typeKnown ? applDB->CurrDocType() : dctUnknown, allowed, QString());
}

void TFormDBEdit::ImageFrameUpdateDocumentTypes()
{
    // The filter comes first, because fillApplNames lists whatever the table then holds.
    if (const auto& filter = FormDBEditExtensions().FilterDocTypeList)
        filter(*this);
    d->fillApplNames();
}

// ---------------------------------------------------------------- actions

void TFormDBEdit::executeAction(QAction* action)
{
    // With scripting allowed, the script sees the dialog and the action before anything happens
    // and can cancel it. This includes OK, which then neither checks nor closes.
    if (ConfigurationOrDefaults().AllowEventScripting) {
        const QVariantList arguments{QVariant::fromValue<QObject*>(this), QVariant::fromValue<QObject*>(action)};
        const TEventScriptResult result = CallEventScript(QStringLiteral("OnExecuteAction"), arguments);
        if (result.CancelAct)
            return;
    }
    if (action == ActOK) {
        ActOKExecute();
    } else if (action == ActHelp) {
        ActHelpExecute();
    } else if (action == ActCancel) {
        CloseWithResult(mrCancel);
    } else {
        // The remaining actions belong to installed extensions, found by object name. Without a
        // handler the action does nothing.
        const auto& handlers = FormDBEditExtensions().Actions;
        const auto it = handlers.find(action->objectName());
        if (it != handlers.end() && it->second)
            it->second(*this);
    }
}

// OK can be triggered from the keyboard while an input still has the focus, and its text may not
// have reached the field yet. Sending the event directly makes the control store it before the
// checks run.
void TFormDBEdit::commitActiveControl()
{
    QWidget* focused = focusWidget();
    if (!focused || focused == BtnOk)
        return;
    // The exit notification: what the control does when the focus leaves it, without moving it.
    QFocusEvent exit(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(focused, &exit);
}

void TFormDBEdit::ActOKExecute()
{
    // The checks may open message boxes, and OK must not be triggered a second time meanwhile. The
    // guard enables it again on each way out, including an exception.
    ActOK->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { ActOK->setEnabled(true); });
    commitActiveControl();
    // Must come after the commit above, as the checks read the record's fields.
    const int result = okResultForMode();
    // The check or handler refused, so the dialog stays open with the user's input.
    if (result == mrNone)
        return;
    // File attributes are applied only for a plain mrOk and a file that exists; other results
    // close the dialog without touching the file.
    if (result == mrOk && IsExistingFile(fieldText(QStringLiteral("filename"))))
        if (const auto& apply = FormDBEditExtensions().ApplyFileAttributes)
            apply(*this);
    CloseWithResult(result);
}

// Checks the input by the rules of the mode and returns the dialog's result, or mrNone to keep it
// open. The record checks run in order and stop at the first failure, so the document type is not
// checked on fields already refused.
int TFormDBEdit::okResultForMode()
{
    const TFormDBEditExtensions& extensions = FormDBEditExtensions();
    TArchiveDB* archive = m_databases.archive;
    switch (DBEditMode) {
    case demEdit:
        if (!ValidateFields() || !CheckDocType())
            return mrNone;
        // Asked after the other checks, so the user confirms a change relevant for revision only
        // once the record is otherwise acceptable. Declining returns to the dialog.
        if (archive && archive->GetConnected() && archive->CurrDocument().RevisionFieldModified(false, nullptr)
            && !ConfirmRevisionFieldChange(this))
            return mrNone;
        return acceptCheckedRecord();
    case demInsert: {
        if (!ValidateFields() || !CheckDocType())
            return mrNone;
        const QString applName = fieldText(QStringLiteral("applname"));
        TApplDatabase* applDB = m_databases.applDB;
        // A new document needs one of three things: an existing file, a document type whose
        // application can create one, or an existing template. LocateApplication has to stand
        // before CurrApplCanExecute, which asks about the application just located.
        const bool canCreate = IsExistingFile(EditFileName->text())
            || (applDB && applDB->LocateApplication(applName) && applDB->CurrApplCanExecute(cmdtNew, QString()))
            || IsExistingFile(fieldText(QStringLiteral("template")));
        if (!canCreate) {
            MessageDlgTitled(this, LoadResString(rsDBEditNotPossibleTitle),
                             SafeFormat(LoadResString(rsDBEditNotPossible), {applName}), TMsgDlgType::mtError,
                             {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, kHelpNotPossible);
            return mrNone;
        }
        return acceptCheckedRecord();
    }
    case demImport:
        return ValidateFields() && CheckDocType() ? acceptCheckedRecord() : mrNone;
    case demTwainScan:
    case demSceyeScan:
        // Without an installed scan handler the result is mrNone, so OK leaves the dialog open.
        return extensions.ScanOK ? extensions.ScanOK(*this) : mrNone;
    case demReplaceValues: {
        if (!archive)
            return mrNone;
        TFullTextRetrieval& fullText = archive->FullTextRetrieval();
        // The full-text index must not update while values are replaced in bulk. If its thread
        // cannot be paused, nothing is replaced and the user is asked to try again.
        if (!fullText.DisableUpdateThread()) {
            ShowErrorMessage(LoadResString(rsDBEditFtiNotPaused) + u' ' + LoadResString(rsDBEditTryAgain),
                             LoadResString(rsDBEditFtiTitle));
            return mrNone;
        }
        // Created only after the pause succeeded, so a thread that was not stopped is not started
        // either. It resumes the thread even when the replacement throws.
        const auto resume = qScopeGuard([&fullText] { fullText.EnableUpdateThread(); });
        return extensions.ReplaceFieldValues ? extensions.ReplaceFieldValues(*this) : mrNone;
    }
    case demSearchEx:
    case demLayDesign:
        return mrOk;
    case demMailMerge:
        // Mail merge leaves out CheckDocType; setupMailMerge has already put the current document
        // type into the record.
        return ValidateFields() ? acceptCheckedRecord() : mrNone;
    }
    return mrNone;
}

// Built afresh for each check, so it reflects the record, mode and template box at that moment.
TDBEditCheckContext TFormDBEdit::checkContext()
{
    TDBEditCheckContext context;
    context.dataSet = DBEditDataSource.DataSet();
    context.archive = m_databases.archive;
    context.applDB = m_databases.applDB;
    context.mode = DBEditMode;
    context.importSource = ImportSource;
    // isHidden and not isVisible, so the answer depends on the box itself and not on whether the
    // File page is the current one.
    context.templateBoxUsable = !CoboxTemplate->isHidden() && CoboxTemplate->isEnabled();
    context.owner = this;
    return context;
}

bool TFormDBEdit::ValidateFields()
{
    return ValidateDBEditFields(checkContext(), ImportPathIgnorePflichtfeld);
}

bool TFormDBEdit::CheckDocType()
{
    return CheckDBEditDocType(checkContext());
}

// To be called once the mode's checks have passed: it completes the receipt date in the record and
// gives the result that closes the dialog.
int TFormDBEdit::acceptCheckedRecord()
{
    CompleteDBEditReceiptDate(checkContext());
    return mrOk;
}

void TFormDBEdit::ActHelpExecute()
{
    // A negative context means that the help is in a file of its own. If that file does not exist,
    // the default topic is shown instead.
    if (State.FHelpContext < 0) {
        if (QFileInfo::exists(State.FHelpContextFile))
            ShellOpenFile(State.FHelpContextFile, true);
        else
            ShowHelpContext(kHelpDefault);
        return;
    }
    // The to-do page has its own topic in whatever mode the dialog is; elsewhere the mode's
    // context counts.
    ShowHelpContext(PageControl->currentWidget() == TabShToDo ? kHelpToDos : State.FHelpContext);
}

// ---------------------------------------------------------------- dropped files

void TFormDBEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt delivers these events only while drops are accepted, which SetupForMode sets from the
    // mode. Whether the URLs are local files is checked at the drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormDBEdit::dropEvent(QDropEvent* event)
{
    QStringList files;
    // Web addresses and other non-local URLs are passed over. If nothing remains, the handler is
    // not called.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    const auto& drop = FormDBEditExtensions().DropFiles;
    if (!drop || files.isEmpty())
        return;
    // The widget under the pointer, so the handler can treat a drop by its place. Null when the
    // drop hits the dialog's bare area.
    QWidget* target = childAt(event->position().toPoint());
    RunControlHandler([&] { drop(*this, files, target); });
}

// ---------------------------------------------------------------- form settings

TStoredFormSize TFormDBEdit::StoreFormSize() const
{
    // Without the zv:: prefix the name would find this member, not the free function; the same
    // holds in RestoreFormSize.
    return zv::StoreFormSize(this);
}

bool TFormDBEdit::FormIsResized(const TStoredFormSize& compareWith) const
{
    return FormSizeDiffers(this, compareWith);
}

void TFormDBEdit::RestoreFormSize(const TStoredFormSize& size)
{
    zv::RestoreFormSize(this, size);
}

int TFormDBEdit::BtnIconSize() const
{
    return IconSizeForPPI(this);
}

void TFormDBEdit::SetGroupheader(TZeFont& font) const
{
    SetHeaderFont(this, font);
}

void TFormDBEdit::DoOnCreate()
{
    PrepareForm(this);
}

void TFormDBEdit::DoOnFirstShow()
{
    LoadFormSettingsSafe(this);
}

QString TFormDBEdit::SaveUserSettings()
{
    return SaveFormSettings(this);
}

// ---------------------------------------------------------------- the program's dialog

TFormDBEdit* FormDBEdit()
{
    return g_formDBEdit;
}

bool ConfirmRevisionFieldChange(QWidget* owner, const QString& details)
{
    // Details get a line of their own between the warning and the question; without them no empty
    // line appears.
    const QString middle = details.isEmpty() ? QString() : details + kCrLf;
    // "No" is the default button, and any result other than mrYes counts as a refusal, so pressing
    // Enter by habit does not confirm the change.
    return MessageDlgTitled(owner, LoadResString(rsDBEditGoBDTitle),
                            LoadResString(rsDBEditGoBDText) + kCrLf + middle + LoadResString(rsDBEditContinue),
                            TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpGoBD,
                            TMsgDlgBtn::mbNo)
        == mrYes;
}

// Returns the former dialog so that the caller can put it back later. Neither of the two is owned
// or deleted here.
TFormDBEdit* SetFormDBEdit(TFormDBEdit* form)
{
    TFormDBEdit* previous = g_formDBEdit;
    g_formDBEdit = form;
    return previous;
}

std::unique_ptr<TFormDBEdit> CreateFormDBEdit(QWidget* owner)
{
    TFormDBEditDatabases databases;
    if (TDModul* module = DModul()) {
        // The cast gives null when the module's archive is of another type. The dialog tests
        // archive and applDB before use, so it can also be built without them.
        databases.archive = dynamic_cast<TArchiveDB*>(module->DocArchive());
        databases.applDB = &module->ApplDatabase();
        if (auto* contacts = dynamic_cast<TContactDB*>(module->ContactDB()))
            databases.contactLookup = &contacts->DataSourceLookup();
    }
    // The field editors' rules and the import work of the dialog come with the program's one.
    InstallFormDBEditFieldControls();
    InstallFormDBEditImport();
    InstallFormDBEditFileTab();
    InstallFormDBEditDocType();
    InstallFormDBEditScan();
    InstallFormDBEditSearch();
    InstallFormDBEditInfo();
    // Constructed after the Install calls, because FormCreate already looks for extension
    // handlers.
    auto form = std::make_unique<TFormDBEdit>(databases, owner);
    // The global refers to the dialog only while the returned pointer keeps it alive; the
    // destructor resets it, and FormDBEdit then returns null.
    SetFormDBEdit(form.get());
    return form;
}

int DocEditTabIndex()
{
    return g_docEditTabIndex;
}

// Any value is accepted; FormShow ignores one outside the existing pages.
void SetDocEditTabIndex(int index)
{
    g_docEditTabIndex = index;
}

}  // namespace zv
