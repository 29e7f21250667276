/*
 * Shows one contact in a modal dialog for editing, for adding, for entering replacement values or
 * for designing its layout. EditContact and StartLayoutDesigner point DataSourceContact at a data
 * set, and Private, registered as its client, binds the memo and edit controls anew whenever that
 * data set is replaced. One instance is kept in g_form and shown again and again, so both put its
 * modes and data source back in a scope guard, errors included. FormShow prepares each showing,
 * and the protocol and to-do tabs fetch their rows only when they are opened. Every way of closing
 * passes through done().
 */
#include "forms/form_contact_edit.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/dataset_model.h"
#include "database/dataaccess/field_binding.h"
#include "database/dmodul.h"
#include "database/module_links.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_info.h"
#include "forms/form_db_edit_main_window.h"
#include "forms/layout_designer.h"
#include "forms/layout_panel.h"
#include "foundation/colour_text.h"
#include "foundation/exceptions.h"
#include "foundation/exit_step.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

ZV_RESTEXT(rsContactEditAddressTab, "Adresse");
ZV_RESTEXT(rsContactEditOtherTab, "Weitere");
ZV_RESTEXT(rsContactEditNotesTab, "Notizen");
ZV_RESTEXT(rsContactEditTodoTab, "Aufgaben");
ZV_RESTEXT(rsContactEditProtocolTab, "&Protokoll");
ZV_RESTEXT(rsContactEditRecognitionTab, "Belegerkennung");
ZV_RESTEXT(rsContactEditRecognitionInfo,
           "Liste von Suchbegriffen, mit denen Dokumente automatisch diesem Kontakt zugeordnet werden. Gut geeignet "
           "sind eindeutige und längere Daten, wie beispielsweise zusätzliche E-Mail-Adressen und Telefonnummern, "
           "IBAN oder USt-IdNr. Ein Begriff je Zeile, Leerzeichen sowie Groß-, Kleinschreibung werden nicht beachtet.");
ZV_RESTEXT(rsContactEditTodoHint, "Rechte Maustaste öffnet das lokale Menü");
// updateTodoNavigator replaces the two bracketed names literally, so a translated text has to keep
// them unchanged.
ZV_RESTEXT(rsContactEditTodoNavigator, "[RecordIndex] von [RecordCount]");
ZV_RESTEXT(rsContactEditOk, "&OK");
ZV_RESTEXT(rsContactEditOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsContactEditCancel, "&Abbrechen");
ZV_RESTEXT(rsContactEditCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsContactEditHelp, "&Hilfe");
ZV_RESTEXT(rsContactEditHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsContactEditLayoutWord, "Layout");
ZV_RESTEXT(rsContactEditHistoryDate, "Datum");
ZV_RESTEXT(rsContactEditHistoryProtocol, "Protokoll");
ZV_RESTEXT(rsContactEditHistoryUser, "Bearbeiter");
ZV_RESTEXT(rsContactEditHistorySoftware, "Software");

namespace {

constexpr int kHelpContactEdit = 27000;
// The navigator's steps to the first and the last to-do.
constexpr int kTodoFirst = std::numeric_limits<int>::min();
constexpr int kTodoLast = std::numeric_limits<int>::max();
// Limits how far a long protocol text can stretch its row; FormShow turns it into pixels.
constexpr int kHistoryCellLines = 4;
// The history grid's columns in their order: date, protocol, entry type, user, software, hash.
// The history table keeps the program version in "ixavers"; "dmsvers" is taken as well.
const QStringList kHistoryColumns{QStringLiteral("createdate"), QStringLiteral("protocol"),
                                  QStringLiteral("prtcltype"),  QStringLiteral("username"),
                                  QStringLiteral("dmsvers"),    QStringLiteral("ixavers"),
                                  QStringLiteral("hash")};

// Owns the dialog. It is made on first need by EditContact or StartLayoutDesigner and lives until
// FreeFormContactEdit or until CreateFormContactEdit replaces it, which makes references to the
// earlier one invalid.
std::unique_ptr<TFormContactEdit> g_form;

// The history rows: the captions of the shown columns, and the entry type as a picture.
class THistoryModel : public TDataSetModel {
public:
    using TDataSetModel::TDataSetModel;

    // Captions are found by field name instead of column number, because the order of the columns
    // depends on the query. Fields outside the table keep the caption of the base class, except
    // the type column, whose caption is empty because it shows only pictures.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            static const std::pair<const char*, const ResText*> kCaptions[] = {
                {"createdate", &rsContactEditHistoryDate},
                {"protocol", &rsContactEditHistoryProtocol},
                {"username", &rsContactEditHistoryUser},
                {"dmsvers", &rsContactEditHistorySoftware},
                {"ixavers", &rsContactEditHistorySoftware},
            };
            const QString name = fieldName(section);
            for (const auto& [field, caption] : kCaptions)
                if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    return LoadResString(*caption);
            if (isTypeColumn(section))
                return QString();
        }
        return TDataSetModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!isTypeColumn(index.column()))
            return TDataSetModel::data(index, role);
        // The number is withheld from display so that the cell shows the picture alone; other
        // roles, such as Qt::EditRole, still deliver it.
        if (role == Qt::DisplayRole)
            return QVariant();
        if (role == Qt::DecorationRole) {
            bool ok = false;
            const int type = TDataSetModel::data(index, Qt::DisplayRole).toInt(&ok);
            // A value that is no number, an empty one included, gives no picture instead of being
            // taken for type 0.
            return ok ? journalIcon(type) : QVariant();
        }
        return TDataSetModel::data(index, role);
    }

private:
    QString fieldName(int section) const
    {
        // An inactive data set or a section out of range gives an empty name, which matches no
        // caption and no type column, so the base class answers for it.
        TDataSet* ds = dataSet();
        return ds && ds->Active() && section >= 0 && section < ds->FieldCount() ? ds->Fields(section).FieldName()
                                                                                 : QString();
    }
    bool isTypeColumn(int section) const
    {
        return fieldName(section).compare(QLatin1String("prtcltype"), Qt::CaseInsensitive) == 0;
    }
    // A picture per kind of entry; none for an unknown kind.
    static QVariant journalIcon(int type)
    {
        QStyle::StandardPixmap pixmap;
        switch (type) {
        case jtInfo: pixmap = QStyle::SP_MessageBoxInformation; break;
        case jtWarning: pixmap = QStyle::SP_MessageBoxWarning; break;
        case jtError: pixmap = QStyle::SP_MessageBoxCritical; break;
        case jtComment:
        case jtTodo: pixmap = QStyle::SP_FileDialogDetailedView; break;
        case jtCreated: pixmap = QStyle::SP_FileIcon; break;
        case jtFileExecute: pixmap = QStyle::SP_MediaPlay; break;
        case jtFileSendTo: pixmap = QStyle::SP_ArrowRight; break;
        case jtImportFrom: pixmap = QStyle::SP_ArrowDown; break;
        case jtFileModified:
        case jtDataModified: pixmap = QStyle::SP_FileDialogContentsView; break;
        case jtFileBackup: pixmap = QStyle::SP_DriveHDIcon; break;
        case jtRenamedFrom:
        case jtRenamedTo: pixmap = QStyle::SP_BrowserReload; break;
        case jtLinkChangedFrom:
        case jtLinkChangedTo: pixmap = QStyle::SP_FileLinkIcon; break;
        case jtErased: pixmap = QStyle::SP_TrashIcon; break;
        case jtBlockchain: pixmap = QStyle::SP_DialogApplyButton; break;
        default: return QVariant();
        }
        return QApplication::style()->standardIcon(pixmap);
    }
};

// The history grid: typing searches the protocol column, whichever cell is current.
class THistoryGrid : public QTableView {
public:
    using QTableView::QTableView;
    // Model column that typing searches. It is -1 until TabShProtocolShow has found the protocol
    // field, and then the table's usual search in the current column applies.
    int searchColumn = -1;

    void keyboardSearch(const QString& search) override
    {
        const QModelIndex current = currentIndex();
        // Qt searches the column of the current cell, so the current cell is moved to the protocol
        // column of the same row first, or to row 0 when there is none. NoUpdate leaves the
        // selection as it was during that move.
        if (searchColumn >= 0 && model() && model()->rowCount() > 0
            && (!current.isValid() || current.column() != searchColumn))
            selectionModel()->setCurrentIndex(model()->index(current.isValid() ? current.row() : 0, searchColumn),
                                              QItemSelectionModel::NoUpdate);
        QTableView::keyboardSearch(search);
    }
};

QString guidText(const QUuid& guid)
{
    // QUuid writes its hex digits in lower case; the to-do filter is given the braced form in
    // upper case.
    return guid.toString(QUuid::WithBraces).toUpper();
}

// Cancels an unposted insert or edit of the contact query, so that the main window's contact is
// never left half made; a failure is logged, since this runs while the dialog is restored.
void cancelPending(TDataSet& contact)
{
    // Both callers run this inside a scope guard, and an exception leaving a guard's destructor
    // would end the program.
    try {
        if (contact.Active() && (contact.State() == dsInsert || contact.State() == dsEdit))
            contact.Cancel();
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("TFormContactEdit: ") + QString::fromUtf8(e.what()));
    }
}

// Either pointer may stay null: both without a data module, contactDB also when the module's
// contact database is of another type. EditContact then returns false without showing anything.
TFormContactEditDatabases moduleDatabases()
{
    TFormContactEditDatabases databases;
    if (TDModul* module = DModul()) {
        databases.contactDB = dynamic_cast<TContactDB*>(module->ContactDB());
        databases.applDB = &module->ApplDatabase();
    }
    return databases;
}

}  // namespace

// Listens to DataSourceContact for the form. The destructor removes this client before the data
// source, a member of the form, goes away, which is why dataSourceDestroyed has nothing to do.
struct TFormContactEdit::Private : public TDataSourceClient {
    explicit Private(TFormContactEdit& form) : q(form) {}
    void dataSetReplaced(TDataSource&) override { q.bindControls(); }
    void dataSourceDestroyed(TDataSource&) override {}

    TFormContactEdit& q;
    // Each ties one control to a field of the current data set; bindControls rebuilds the whole
    // list on every change of data set.
    std::vector<std::unique_ptr<TFieldBinding>> bindings;
    // Owned here, since a Qt view does not take ownership of the model it is given.
    std::unique_ptr<TDataSetModel> historyModel;
    // Set while FormShow hides and selects tabs, so that tabChanged ignores the changes this
    // causes.
    bool settingUp = false;
    // The to-do grid's model and selection as the navigator watches them.
    std::vector<QMetaObject::Connection> todoWatch;
};

TFormContactEdit::TFormContactEdit(const TFormContactEditDatabases& databases, QWidget* owner)
    : QDialog(owner), m_databases(databases), d(std::make_unique<Private>(*this))
{
    // The controls come first: bindControls and FormCreate both use them without checking for
    // null.
    createControls();
    DataSourceContact.AddClient(d.get());
    FormCreate();
}

TFormContactEdit::~TFormContactEdit()
{
    // The settings are saved while the form is still complete. The client is then removed before
    // Private is freed, so the data source keeps no dangling pointer, and the bindings go while
    // their controls still exist, as Qt deletes child widgets only in the base class destructor.
    FormDestroy();
    DataSourceContact.RemoveClient(d.get());
    d->bindings.clear();
}

void TFormContactEdit::createControls()
{
    // Has to precede the panels, because makePanel hands objectName() to each of them as
    // OwnerName.
    setObjectName(QStringLiteral("FormContactEdit"));
    resize(640, 560);
    auto* layout = new QVBoxLayout(this);
    // The three panels differ only in object name, parent and the section of the layout file they
    // read; all of them show the record of DataSourceContact.
    const auto makePanel = [this](const char* name, const char* section, QWidget* parent) {
        auto* panel = new TLayoutPanel(parent);
        panel->setObjectName(QLatin1String(name));
        panel->IniSection = QLatin1String(section);
        panel->LayoutDataSource = ldsContact;
        panel->LayoutPanelType = lptEditFields;
        panel->LayoutSource = lsIniFile;
        panel->ReadOnlyColor = clWindow;
        panel->ReadOnlyFontColor = clGrayText;
        panel->ContactDataSource = &DataSourceContact;
        panel->OwnerName = objectName();
        return panel;
    };
    LayoutPanelMain = makePanel("LayoutPanelMain", "FormContactEdit.LayoutPanelMain", this);
    LayoutPanelMain->setMinimumHeight(120);
    layout->addWidget(LayoutPanelMain);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);
    const auto makeTab = [this](const char* name) {
        auto* tab = new QWidget(PageControl);
        tab->setObjectName(QLatin1String(name));
        PageControl->addTab(tab, QString());
        return tab;
    };
    // The tabs must be added in the order of TContactEditTab, whose values are used as tab indexes
    // when setting captions, visibility and the current tab. Their captions stay empty until
    // FormCreate.
    TabShAddress = makeTab("TabShAddress");
    TabShOther = makeTab("TabShOther");
    TabShNotes = makeTab("TabShNotes");
    TabShTodo = makeTab("TabShTodo");
    TabShProtocol = makeTab("TabShProtocol");
    TabShRecognition = makeTab("TabShRecognition");

    LayoutPanelAddress = makePanel("LayoutPanelAddress", "FormContactEdit.LayoutPanelAddress", TabShAddress);
    (new QVBoxLayout(TabShAddress))->addWidget(LayoutPanelAddress);
    LayoutPanelOther = makePanel("LayoutPanelOther", "FormContactEdit.LayoutPanelOther", TabShOther);
    (new QVBoxLayout(TabShOther))->addWidget(LayoutPanelOther);
    MemoNotes = new QPlainTextEdit(TabShNotes);
    MemoNotes->setObjectName(QStringLiteral("MemoNotes"));
    (new QVBoxLayout(TabShNotes))->addWidget(MemoNotes);
    cxGridTodo = new QTableView(TabShTodo);
    cxGridTodo->setObjectName(QStringLiteral("cxGridTodo"));
    cxGridTodo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridTodo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGridTodo->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* todo = new QVBoxLayout(TabShTodo);
    todo->addWidget(cxGridTodo, 1);
    auto* navigator = new QHBoxLayout;
    // The step is -1 or 1 for a neighbouring row, or one of the two extreme values that moveTodo
    // reads as the first and the last row.
    const auto navigatorButton = [this, navigator](const char* name, QStyle::StandardPixmap icon, int step) {
        auto* button = new QToolButton(TabShTodo);
        button->setObjectName(QLatin1String(name));
        button->setIcon(style()->standardIcon(icon));
        button->setAutoRaise(true);
        navigator->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, step] { moveTodo(step); });
        return button;
    };
    NavigatorTodoFirst = navigatorButton("NavigatorTodoFirst", QStyle::SP_MediaSkipBackward, kTodoFirst);
    NavigatorTodoPrior = navigatorButton("NavigatorTodoPrior", QStyle::SP_MediaSeekBackward, -1);
    NavigatorTodoNext = navigatorButton("NavigatorTodoNext", QStyle::SP_MediaSeekForward, 1);
    NavigatorTodoLast = navigatorButton("NavigatorTodoLast", QStyle::SP_MediaSkipForward, kTodoLast);
    NavigatorTodoInfo = new QLabel(TabShTodo);
    NavigatorTodoInfo->setObjectName(QStringLiteral("NavigatorTodoInfo"));
    navigator->addWidget(NavigatorTodoInfo);
    navigator->addStretch(1);
    todo->addLayout(navigator);
    auto* protocol = new QVBoxLayout(TabShProtocol);
    auto* lastRemark = new QHBoxLayout;
    FieldCaptionLastRemark = new QLabel(TabShProtocol);
    DBEditLastRemark = new QLineEdit(TabShProtocol);
    DBEditLastRemark->setObjectName(QStringLiteral("DBEditLastRemark"));
    FieldCaptionLastRemark->setBuddy(DBEditLastRemark);
    lastRemark->addWidget(FieldCaptionLastRemark);
    lastRemark->addWidget(DBEditLastRemark, 1);
    protocol->addLayout(lastRemark);
    // Must be a THistoryGrid, because TabShProtocolShow casts the pointer back without a check.
    cxGridHistory = new THistoryGrid(TabShProtocol);
    cxGridHistory->setObjectName(QStringLiteral("cxGridHistory"));
    cxGridHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGridHistory->horizontalHeader()->hide();
    ActHistoryDelete = new QAction(cxGridHistory);
    ActHistoryDelete->setShortcut(QKeySequence::Delete);
    // With the widget context the Delete key acts only while the grid itself has the focus, so
    // deleting text in the remark field does not touch the history.
    ActHistoryDelete->setShortcutContext(Qt::WidgetShortcut);
    cxGridHistory->addAction(ActHistoryDelete);
    connect(ActHistoryDelete, &QAction::triggered, this, [this] { RunControlHandler([this] { deleteHistoryRow(); }); });
    protocol->addWidget(cxGridHistory, 1);
    auto* recognition = new QVBoxLayout(TabShRecognition);
    LabelRecognition = new QLabel(TabShRecognition);
    LabelRecognition->setWordWrap(true);
    MemoRecognition = new QPlainTextEdit(TabShRecognition);
    MemoRecognition->setObjectName(QStringLiteral("MemoRecognition"));
    recognition->addWidget(LabelRecognition);
    recognition->addWidget(MemoRecognition, 1);

    auto* buttons = new QHBoxLayout;
    BtnOk = new QPushButton(this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnHelp = new QPushButton(this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    buttons->addStretch(1);
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnHelp);
    layout->addLayout(buttons);
    PanelHighlightColor = new QFrame(this);
    PanelHighlightColor->setObjectName(QStringLiteral("PanelHighlightColor"));
    PanelHighlightColor->setFixedHeight(4);
    // Without this the frame would not paint the palette colour that UpdateHighlightColor gives
    // it.
    PanelHighlightColor->setAutoFillBackground(true);
    PanelHighlightColor->hide();
    layout->addWidget(PanelHighlightColor);

    connect(BtnOk, &QPushButton::clicked, this, [this] { RunControlHandler([this] { BtnOkClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });
}

void TFormContactEdit::FormCreate()
{
    setWindowTitle(LoadResString(rsContactEditCaption));
    PageControl->setTabText(int(TContactEditTab::Address), LoadResString(rsContactEditAddressTab));
    PageControl->setTabText(int(TContactEditTab::Other), LoadResString(rsContactEditOtherTab));
    // The texts for notes and to-dos carry no ampersand, so their accelerators are put in here:
    // the caption's own first letter for the notes, "g" for "Aufgaben". The protocol caption
    // brings its own.
    const QString notes = LoadResString(rsContactEditNotesTab);
    PageControl->setTabText(int(TContactEditTab::Notes), InsertAccelerator(notes, notes.left(1)));
    PageControl->setTabText(int(TContactEditTab::Todo),
                            InsertAccelerator(LoadResString(rsContactEditTodoTab), QStringLiteral("g")));
    PageControl->setTabText(int(TContactEditTab::Protocol), LoadResString(rsContactEditProtocolTab));
    PageControl->setTabText(int(TContactEditTab::Recognition), LoadResString(rsContactEditRecognitionTab));
    cxGridTodo->setToolTip(LoadResString(rsContactEditTodoHint));
    updateTodoNavigator();
    const QString lastEvents = LoadResString(rsContactLastEvents);
    FieldCaptionLastRemark->setText(InsertAccelerator(lastEvents, lastEvents.left(1)));
    LabelRecognition->setText(LoadResString(rsContactEditRecognitionInfo));
    BtnOk->setText(LoadResString(rsContactEditOk));
    BtnOk->setToolTip(LoadResString(rsContactEditOkHint));
    BtnCancel->setText(LoadResString(rsContactEditCancel));
    BtnCancel->setToolTip(LoadResString(rsContactEditCancelHint));
    BtnHelp->setText(LoadResString(rsContactEditHelp));
    BtnHelp->setToolTip(LoadResString(rsContactEditHelpHint));
    m_layoutMode = false;
    m_replaceMode = false;
    PageControl->setCurrentIndex(0);
    // Taken before any layout or stored setting has changed the form; LoadLayout returns to this
    // size and the panels compare with it. The zv:: is needed because the member function of the
    // same name hides the free one.
    m_oriFormSize = zv::StoreFormSize(this);
    for (TLayoutPanel* panel : {LayoutPanelMain, LayoutPanelAddress, LayoutPanelOther})
        connectPanel(*panel, panel != LayoutPanelAddress);
    // Without a contact database the history grid simply has no model. Otherwise the model stays
    // on the one history query, which SelectProtocol fills again for each contact.
    if (TContactDB* contacts = m_databases.contactDB) {
        DataSourceHistory.SetDataSet(&contacts->QueryHistory());
        d->historyModel = std::make_unique<THistoryModel>(&contacts->QueryHistory());
        cxGridHistory->setModel(d->historyModel.get());
    }
}

// Lets a panel ask whether the form differs from its original size and put that size back. Only
// the main and the other panel get these handlers; the address panel is passed with sizeEvents
// false.
void TFormContactEdit::connectPanel(TLayoutPanel& panel, bool sizeEvents)
{
    if (!sizeEvents)
        return;
    panel.OnGetIsFormResized = [this](TLayoutPanelCore&, bool& resized) { resized = FormIsResized(m_oriFormSize); };
    panel.OnResetFormSize = [this](TLayoutPanelCore&) { RestoreFormSize(m_oriFormSize); };
}

void TFormContactEdit::bindControls()
{
    // Dropped before the checks below, because the old bindings belong to the previous data set.
    // Setting the source to null therefore just unbinds the controls.
    d->bindings.clear();
    TDataSet* ds = DataSourceContact.DataSet();
    if (!ds || !ds->Active())
        return;
    const auto bind = [this, ds](const char* field, QWidget* widget) {
        // A field the data set lacks is passed over, and its control stays unbound.
        if (ds->FindField(QLatin1String(field)))
            d->bindings.push_back(std::make_unique<TFieldBinding>(ds, QLatin1String(field), widget));
    };
    bind("notes", MemoNotes);
    bind("lastremark", DBEditLastRemark);
    bind("recognition", MemoRecognition);
}

// ---------------------------------------------------------------- the entry operations

bool TFormContactEdit::EditContact(bool addNew, bool replaceFields, const QStringList& defaultFields)
{
    // 1.
    TFormContactEdit& form = g_form ? *g_form : CreateFormContactEdit(moduleDatabases());
    TContactDB* contacts = form.m_databases.contactDB;
    if (!contacts)
        return false;
    // The dialog may still show the colour of the contact before; only the branch that edits an
    // existing contact sets it again.
    form.PanelHighlightColor->hide();
    form.m_replaceMode = replaceFields;
    TDataSet& query = contacts->QueryContact();
    // 7. whichever way the showing ends.
    bool openedHere = false;
    const auto cleanUp = qScopeGuard([&] {
        // Detached before m_replaceRow is freed, since in replace mode the source shows that row's
        // data set.
        form.DataSourceContact.SetDataSet(nullptr);
        form.m_replaceRow.reset();
        form.m_replaceMode = false;
        // Also after an error: the contact query is never left inserting or editing.
        cancelPending(query);
        // A query that was open beforehand belongs to the caller's view of the contacts and stays
        // open.
        if (openedHere)
            query.Close();
    });
    // 2.
    if (!query.Active()) {
        // The condition is never true, so no contact is loaded, but the query becomes active, and
        // appending and the replace row both need that.
        contacts->SearchContacts(QStringLiteral(" WHERE (1=2)"));
        openedHere = true;
    }
    if (replaceFields) {
        // 3.
        form.m_replaceRow = std::make_unique<TContactReplaceRow>(query);
        // The entries go into a row of their own, so the contact query is neither edited nor
        // posted by the dialog in this mode; ReplaceContactValues takes them over after OK.
        form.DataSourceContact.SetDataSet(&form.m_replaceRow->Row());
    } else {
        // 4.
        form.DataSourceContact.SetDataSet(&query);
        // Finding nothing to edit counts as adding: with the query just opened without rows, a
        // contact is appended even if addNew is false.
        if (addNew || query.IsEmpty()) {
            // A query the caller has already put into insert state is used as it is; a second
            // Append would begin another record. The defaults are applied in both cases.
            if (query.State() != dsInsert)
                query.Append();
            ApplyNewContactDefaults(query, *contacts, defaultFields);
        } else {
            form.UpdateHighlightColor();
            query.Edit();
        }
    }
    // 5. and 6. A contact the database refuses keeps what the user entered: the error is shown
    // and the dialog comes back with the entries, until the contact is posted or the user cancels.
    for (;;) {
        const bool ok = form.exec() == QDialog::Accepted;
        if (replaceFields) {
            if (ok)
                ReplaceContactValues(*form.m_replaceRow, query, FormDBEditMainWindow(), &form,
                                     [](const QString& line) { return ExecuteZeMacroLine(line); });
            return ok;
        }
        if (!ok) {
            if (query.State() == dsEdit || query.State() == dsInsert)
                query.Cancel();
            return false;
        }
        try {
            // When this throws, control returns to the top of the loop and the same dialog is
            // shown again. Leaving the function happens only by a successful post, by cancelling
            // or by an error raised elsewhere.
            query.Post();
            return true;
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    }
}

void TFormContactEdit::StartLayoutDesigner(TLayoutPanel& panel)
{
    // 1.
    if (LayoutDesignerActive())
        return;
    // 2.
    TFormContactEdit& form = g_form ? *g_form : CreateFormContactEdit(moduleDatabases());
    // The designer works on the same dialog object that edits contacts, so anything changed from
    // here on has to be undone in the restore guard below.
    form.PanelHighlightColor->hide();
    form.m_layoutMode = true;
    // Kept for the guard. The flags are changed before exec() because setWindowFlags hides a
    // window that is showing.
    const Qt::WindowFlags flags = form.windowFlags();
    // Without the customize hint the window system puts the menu and the close button back.
    form.setWindowFlags((flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                        & ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint));
    TContactDB* contacts = form.m_databases.contactDB;
    if (contacts)
        form.DataSourceContact.SetDataSet(&contacts->QueryContact());
    // 6. also after an error.
    const auto restore = qScopeGuard([&form, flags, contacts] {
        // Cleared first, as FormCloseQuery refuses to close and FormShow brings up the designer
        // while it is set.
        form.m_layoutMode = false;
        form.BtnOk->show();
        form.BtnCancel->show();
        form.setWindowFlags(flags);
        form.setSizeable(false);
        form.setTabsEnabled(true);
        form.LayoutPanelMain->setEnabled(true);
        form.DataSourceContact.SetDataSet(nullptr);
        // The panels show the live contact: what was typed into them meanwhile is not kept.
        if (contacts)
            cancelPending(contacts->QueryContact());
    });
    // 3.
    CreateFormLayoutDesigner().SetCurrLayoutPanel(&panel);
    // 4.
    QWidget* tab = nullptr;
    // The main panel lies outside the tabs, so for it no candidate matches and tab stays null.
    for (QWidget* candidate : {form.TabShAddress, form.TabShOther})
        if (candidate->isAncestorOf(&panel))
            tab = candidate;
    // Only the panel being designed stays usable. For one on a tab, that tab is enabled again and
    // the main panel is disabled; for the main panel, all the tabs stay disabled.
    form.setTabsEnabled(false);
    if (tab) {
        const int index = form.PageControl->indexOf(tab);
        form.PageControl->setTabVisible(index, true);
        form.PageControl->setTabEnabled(index, true);
        form.PageControl->setCurrentIndex(index);
        form.LayoutPanelMain->setEnabled(false);
    }
    // 5.
    form.BtnOk->hide();
    form.BtnCancel->hide();
    // Gives the form a free border for designing; FormShow applies the same choice again from
    // m_layoutMode.
    form.setSizeable(true);
    // Blocks until the dialog is closed; the restore guard runs after that.
    form.exec();
}

// ---------------------------------------------------------------- layout

void TFormContactEdit::LoadLayout()
{
    // Keeps the size limits lifted during the whole load; on a form of fixed size a new size would
    // otherwise have no effect.
    const ResizeScope resizing(*this);
    // 1.
    RestoreFormSize(m_oriFormSize);
    TContactDB* contacts = m_databases.contactDB;
    const TConfiguration& config = ConfigurationOrDefaults();
    for (TLayoutPanel* panel : findChildren<TLayoutPanel*>()) {
        // 2.
        panel->OnGetControlProperties = [](TLayoutPanelCore& sender, TZeLayControl& control) {
            // The main window is looked up at each call instead of being captured, because this
            // dialog is kept between showings and the handler must not hold on to a window that
            // has gone. Without one, nothing is changed. The four handlers below work the same
            // way.
            if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
                mainWindow->LayoutPanelGetControlProperties(sender, control);
        };
        panel->OnGetPickList = [](TLayoutPanel& sender, const QString& fieldName, TPickLines& items, bool& extended,
                                  const TSvgImageList*& images) {
            if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
                mainWindow->LayoutPanelGetPickList(sender, fieldName, items, extended, images);
        };
        panel->OnExecuteMacro = [](TLayoutPanel& sender, const QString& macro, QString& text, int& number) {
            if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
                mainWindow->LayoutPanelExecuteMacro(sender, macro, text, number);
        };
        panel->OnEditList = [](TLayoutPanelAccess& sender, QWidget* component, const QString& fieldName) {
            if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
                mainWindow->LayoutPanelEditList(sender, component, fieldName);
        };
        panel->OnRefreshList = [](TLayoutPanelAccess& sender, QWidget* component, const QString& fieldName) {
            if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
                mainWindow->LayoutPanelRefreshList(sender, component, fieldName);
        };
        panel->ContactDataSource = &DataSourceContact;
        panel->LayoutFileName = contacts ? contacts->LayoutFileName() : QString();
        // 3. and 4.
        try {
            // The form is shared by all the panels, so its properties are loaded through one of
            // them only.
            if (panel == LayoutPanelMain)
                panel->LoadFormProperties();
            // The try block sits inside the loop, so a panel whose layout cannot be read does not
            // keep the others from loading theirs.
            panel->LoadLayout(GetLayoutsDir(), config.SearchOR, contacts ? contacts->DBFileName() : QString(),
                              config.DropDownCount, config.MultiSelectCB, config.TerminalServerMode);
        } catch (const std::exception& e) {
            // The cause goes to the error log; the message names the layout.
            WriteErrorLog(panel->objectName() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            ShowErrorMessage(SafeFormat(LoadResString(rsFileReadError), {LoadResString(rsContactEditLayoutWord)}));
        }
    }
}

void TFormContactEdit::DestroyLayout()
{
    // m_firstShow is left alone, so once the dialog has been shown, a later showing does not load
    // the layout by itself; LoadLayout has to be called to fill the panels again.
    for (TLayoutPanel* panel : findChildren<TLayoutPanel*>())
        panel->DestroyLayout();
}

// ---------------------------------------------------------------- showing

void TFormContactEdit::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored, and must not prepare the dialog again. The work is done before the base class
    // handles the event.
    if (!event->spontaneous())
        RunControlHandler([this] { FormShow(); });
    QDialog::showEvent(event);
}

bool TFormContactEdit::TabShown(TContactEditTab tab) const
{
    return PageControl->isTabVisible(int(tab));
}

void TFormContactEdit::FormShow()
{
    // Hiding and selecting tabs below emits currentChanged, which would make tabs fetch data they
    // only pass through. The guard resets the flag on an error too, else the tabs would stay
    // unfilled.
    d->settingUp = true;
    const auto setUp = qScopeGuard([this] { d->settingUp = false; });
    // 1.
    if (m_firstShow) {
        const ResizeScope resizing(*this);
        // Cleared before loading, so a load that fails is not repeated at each showing.
        // FormDestroy also reads it to tell whether there are settings to save.
        m_firstShow = false;
        LoadLayout();
        // Runs after LoadLayout, which puts the form back to its original size; in the other order
        // the stored settings would be overridden.
        DoOnFirstShow();
    }
    // 2.
    setWindowTitle(LoadResString(m_replaceMode ? rsContactEditReplaceCaption : rsContactEditCaption));
    // The dialog may now stand on another contact, so both lists count as outdated until their
    // tabs are opened.
    m_mustUpdatePrtcl = true;
    m_mustUpdateTodo = true;
    // 3.
    if (TFormLayoutDesigner* designer = FormLayoutDesigner(); designer && m_layoutMode) {
        // Shown before it is measured, since a window that has not been shown has no frame to
        // include in frameGeometry().
        designer->show();
        // Measured with the window frames, against the whole monitor.
        if (const QScreen* monitor = screen()) {
            const QRect whole = monitor->geometry();
            const int designerWidth = designer->frameGeometry().width();
            const QRect frame = frameGeometry();
            // Moves the dialog left just far enough for the designer to fit beside it. On a
            // monitor 1920 wide, a dialog at 1200 with width 660 and a designer of 300 would reach
            // 2160; the dialog goes to 960 and the designer to 1620, ending at 1920. Left plus
            // width is used because QRect::right() is one less.
            if (whole.left() + whole.width() < frame.left() + frame.width() + designerWidth)
                move(whole.left() + whole.width() - frame.width() - designerWidth, y());
        }
        designer->move(frameGeometry().left() + frameGeometry().width(), designer->y());
    }
    // 4.
    ApplyGridViewOptions(cxGridTodo, false);
    ApplyGridViewOptions(cxGridHistory, false);
    cxGridHistory->setWordWrap(true);
    QHeaderView* rows = cxGridHistory->verticalHeader();
    // Rows grow with their wrapped text up to this height: with a line spacing of 16 pixels, 4 *
    // 16 + 6 = 70.
    rows->setMaximumSectionSize(kHistoryCellLines * cxGridHistory->fontMetrics().lineSpacing() + 6);
    rows->setSectionResizeMode(QHeaderView::ResizeToContents);
    // A disabled action does not answer its shortcut; deleteHistoryRow checks the right once more.
    ActHistoryDelete->setEnabled(AdminActive);
    // The fixed dialog border: only the layout designer changes the size.
    setSizeable(m_layoutMode);
    // 5.
    TDataSet* contact = DataSourceContact.DataSet();
    TContactTabFacts facts;
    facts.layoutMode = m_layoutMode;
    facts.replaceMode = m_replaceMode;
    facts.applDBConnected = m_databases.applDB && m_databases.applDB->GetConnected();
    // False for a new contact, which is in insert state, and in replace mode, where the source
    // shows the replace row.
    facts.contactEditing = contact && !m_replaceMode && contact->State() == dsEdit;
    // Hiding the active tab makes another one active: the choice is judged on the tab before.
    const int active = PageControl->currentIndex();
    for (int tab = 0; tab < kContactEditTabCount; ++tab)
        PageControl->setTabVisible(tab, ContactTabVisible(TContactEditTab(tab), facts));
    // The tab used last stays selected when the dialog is shown again, unless it is hidden this
    // time.
    if (active < 0 || !PageControl->isTabVisible(active))
        PageControl->setCurrentIndex(0);
    // Has to be cleared before the call below, which would otherwise return at once. That call
    // fills the protocol or to-do list when the dialog opens directly on its tab, where no change
    // of tab is signalled.
    d->settingUp = false;
    tabChanged(PageControl->currentIndex());
}

void TFormContactEdit::tabChanged(int index)
{
    if (d->settingUp)
        return;
    if (index == int(TContactEditTab::Protocol))
        RunControlHandler([this] { TabShProtocolShow(); });
    else if (index == int(TContactEditTab::Todo))
        RunControlHandler([this] { TabShTodoShow(); });
}

void TFormContactEdit::TabShProtocolShow()
{
    TContactDB* contacts = m_databases.contactDB;
    // The flag limits the query to one per showing, however often the user switches tabs.
    if (!m_mustUpdatePrtcl || m_layoutMode || m_replaceMode || !contacts)
        return;
    {
        WaitCursor wait;
        const bool editing = contacts->QueryContact().State() == dsEdit;
        // A contact that is not being edited has no history to show; a freshly made GUID matches
        // no entry, so the query is run all the same and comes back empty.
        contacts->SelectProtocol(editing ? contacts->CurrContactGuid() : QUuid::createUuid());
    }
    TDataSet& history = contacts->QueryHistory();
    QHeaderView* header = cxGridHistory->horizontalHeader();
    for (int column = 0; column < history.FieldCount(); ++column)
        cxGridHistory->setColumnHidden(
            column, !kHistoryColumns.contains(history.Fields(column).FieldName(), Qt::CaseInsensitive));
    // FieldNo counts from 1 and model columns from 0, hence the subtraction. moveSection expects
    // visual positions, so the column's present place is looked up each time, as earlier moves may
    // have shifted it. A name the history lacks is skipped.
    for (int place = 0; place < kHistoryColumns.size(); ++place)
        if (const TField* field = history.FindField(kHistoryColumns.at(place)))
            header->moveSection(header->visualIndex(field->FieldNo() - 1), place);
    cxGridHistory->resizeColumnsToContents();
    const TField* protocol = history.FindField(QStringLiteral("protocol"));
    static_cast<THistoryGrid*>(cxGridHistory)->searchColumn = protocol ? protocol->FieldNo() - 1 : -1;
    // Set last, so that after an error the next visit to the tab tries again.
    m_mustUpdatePrtcl = false;
}

void TFormContactEdit::deleteHistoryRow()
{
    TContactDB* contacts = m_databases.contactDB;
    const QModelIndex current = cxGridHistory->currentIndex();
    // Also covers an empty grid, which has no current row.
    if (!AdminActive || !contacts || !current.isValid())
        return;
    // The row is found by the grid's key fields, whatever order the grid shows.
    TDataSet& history = contacts->QueryHistory();
    QVariantList keys;
    for (const char* field : {"fkguid", "rowguid"}) {
        const TField* key = history.FindField(QLatin1String(field));
        if (!key)
            return;
        // The edit role delivers the stored value for the comparison instead of a text prepared
        // for display.
        keys << current.siblingAtColumn(key->FieldNo() - 1).data(Qt::EditRole);
    }
    // Delete removes the record the query stands on, so it may run only after Locate has moved
    // there; if the row is no longer found, nothing is deleted.
    if (history.Locate(QStringLiteral("fkguid;rowguid"), keys))
        history.Delete();
}

void TFormContactEdit::TabShTodoShow()
{
    if (!m_mustUpdateTodo)
        return;
    IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow();
    QTableView* view = cxGridTodo;
    WaitCursor wait;
    // Painting is held back while the models are exchanged, and the guard turns it on again even
    // after an error.
    view->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([view] { view->setUpdatesEnabled(true); });
    if (mainWindow) {
        // The filter of the previous showing is taken off first, so that the main window finds its
        // own model on the grid and filters do not pile up. The view gets the source back before
        // the filter is deleted and so does not point to a deleted model.
        if (auto* filter = qobject_cast<TTodoFilterModel*>(view->model())) {
            view->setModel(filter->sourceModel());
            delete filter;
        }
        mainWindow->SchedulerGridSetGridView(view);
        mainWindow->SchedulerGridSetActive(m_databases.applDB && m_databases.applDB->GetConnected());
    }
    QAbstractItemModel* source = view->model();
    TContactDB* contacts = m_databases.contactDB;
    // A grid without a model or without columns is left unfiltered.
    if (source && source->columnCount() > 0 && contacts) {
        auto* filter = new TTodoFilterModel(view);
        filter->setSourceModel(source);
        view->setModel(filter);
        // Narrows the list to entries for this contact of this database; both GUIDs are passed as
        // text.
        filter->SetDocumentFilter(guidText(contacts->DBGuid()), guidText(contacts->CurrContactGuid()));
    }
    // Comes after the last setModel, because that call gives the view a new selection model.
    watchTodoGrid();
    m_mustUpdateTodo = false;
}

void TFormContactEdit::watchTodoGrid()
{
    // Dropping the earlier connections first prevents a model that is used again from calling the
    // navigator several times per change.
    for (const QMetaObject::Connection& connection : d->todoWatch)
        disconnect(connection);
    d->todoWatch.clear();
    if (QAbstractItemModel* model = cxGridTodo->model()) {
        const auto update = [this] { updateTodoNavigator(); };
        d->todoWatch.push_back(connect(model, &QAbstractItemModel::modelReset, this, update));
        d->todoWatch.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, update));
        d->todoWatch.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, update));
        d->todoWatch.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, update));
        d->todoWatch.push_back(
            connect(cxGridTodo->selectionModel(), &QItemSelectionModel::currentChanged, this, update));
    }
    updateTodoNavigator();
}

void TFormContactEdit::updateTodoNavigator()
{
    const QAbstractItemModel* model = cxGridTodo->model();
    const int count = model ? model->rowCount() : 0;
    const QModelIndex current = cxGridTodo->currentIndex();
    // Counts from 1 for the user, with 0 for no current row. Row 2 of 5 reads "3 von 5" with all
    // four buttons enabled; without a current row it is "0 von 5" and only next and last work. In
    // an empty list all of them are disabled.
    const int index = current.isValid() ? current.row() + 1 : 0;
    QString text = LoadResString(rsContactEditTodoNavigator);
    text.replace(QLatin1String("[RecordIndex]"), QString::number(index));
    text.replace(QLatin1String("[RecordCount]"), QString::number(count));
    NavigatorTodoInfo->setText(text);
    NavigatorTodoFirst->setEnabled(index > 1);
    NavigatorTodoPrior->setEnabled(index > 1);
    NavigatorTodoNext->setEnabled(index < count);
    NavigatorTodoLast->setEnabled(index < count);
}

void TFormContactEdit::moveTodo(int step)
{
    const QAbstractItemModel* model = cxGridTodo->model();
    const int count = model ? model->rowCount() : 0;
    if (count == 0)
        return;
    const QModelIndex current = cxGridTodo->currentIndex();
    // Starting at -1 lets a step forward without a current row land on row 0; a step back is
    // clamped to row 0 as well.
    int row = current.isValid() ? current.row() : -1;
    // The two extremes are compared before any adding, since a row plus the largest int would
    // overflow.
    if (step == kTodoFirst)
        row = 0;
    else if (step == kTodoLast)
        row = count - 1;
    else
        row = std::clamp(row + step, 0, count - 1);
    cxGridTodo->selectRow(row);
    // selectRow alone would not keep the column the user was in, so the current cell is set again
    // with it.
    cxGridTodo->setCurrentIndex(model->index(row, current.isValid() ? current.column() : 0));
}

void TFormContactEdit::UpdateHighlightColor()
{
    TContactDB* contacts = m_databases.contactDB;
    TColor color = clNone;
    // The call also fills in the colour through its reference parameter. A status of 0 or less,
    // which includes having no contact database, hides the strip.
    const int status = contacts ? contacts->CurrRecordHighestPickItemExStatus(color) : 0;
    if (status <= 0) {
        PanelHighlightColor->hide();
        return;
    }
    QPalette palette = PanelHighlightColor->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color, palette));
    PanelHighlightColor->setPalette(palette);
    PanelHighlightColor->show();
}

void TFormContactEdit::setTabsEnabled(bool enabled)
{
    for (int tab = 0; tab < PageControl->count(); ++tab)
        PageControl->setTabEnabled(tab, enabled);
}

// ---------------------------------------------------------------- OK, help and closing

void TFormContactEdit::BtnOkClick()
{
    TDataSet* contact = DataSourceContact.DataSet();
    // Only a new contact is verified. Existing ones and replacement values are accepted at once,
    // and posting follows in EditContact after the dialog has closed.
    if (!contact || m_replaceMode || contact->State() != dsInsert) {
        done(QDialog::Accepted);
        return;
    }
    const auto value = [contact](const char* field) {
        const TField* f = contact->FindField(QLatin1String(field));
        // A field the query lacks is passed on as empty text.
        return f ? f->AsString() : QString();
    };
    TContactDB* contacts = m_databases.contactDB;
    // If the verification says no, done() is not called and the dialog stays open with the
    // entries.
    if (!contacts
        || contacts->VerifyNewContact(value("phone"), value("email"), value("company"), value("lastname"),
                                      value("zip"), value("city"), value("street")))
        done(QDialog::Accepted);
}

void TFormContactEdit::BtnHelpClick()
{
    ShowHelpContext(kHelpContactEdit);
}

bool TFormContactEdit::FormCloseQuery()
{
    // While the designer is working on this dialog, closing is refused with a message; done() then
    // returns and exec() goes on.
    if (LayoutDesignerActive() && m_layoutMode) {
        Beep();
        MessageDlgText(this, LoadResString(rsContactEditCloseDesigner), TMsgDlgType::mtInformation,
                       {TMsgDlgBtn::mbOK}, 0);
        return false;
    }
    return true;
}

void TFormContactEdit::done(int result)
{
    // QDialog sends accept, reject, Escape and the title bar's close button through this virtual
    // function, so the refusal and the closing steps apply to all of them.
    if (!FormCloseQuery())
        return;
    FormClose();
    QDialog::done(result);
}

void TFormContactEdit::FormClose()
{
    TExitStepScope steps;
    steps.Enter(3001);
    // Undoes the activation made by TabShTodoShow, and is done whether or not that tab was opened.
    if (IFormDBEditMainWindow* mainWindow = FormDBEditMainWindow())
        mainWindow->SchedulerGridSetActive(false);
    StopWindowFlashing(this);
    steps.Enter(3002);
}

void TFormContactEdit::FormDestroy()
{
    TExitStepScope steps;
    steps.Enter(3101);
    // A dialog that was never shown has not loaded its stored settings, and saving it would
    // overwrite them with its initial state.
    if (!m_firstShow)
        SaveFormSettings(this);
    steps.Enter(3199);
}

// ---------------------------------------------------------------- the border

void TFormContactEdit::setSizeable(bool on)
{
    // Remembered for ResizeScope, which lifts and restores the limits only while the form is not
    // sizeable.
    m_sizeable = on;
    if (on) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        // Fixes the form at the size it has at this moment, so any resizing has to come first.
        setFixedSize(size());
    }
    setSizeGripEnabled(on);
}

TFormContactEdit::ResizeScope::ResizeScope(TFormContactEdit& form) : m_form(form)
{
    // Scopes may nest: FormShow opens one, LoadLayout a second and RestoreFormSize a third. Only
    // the outermost lifts the limits.
    if (m_form.m_resizing++ == 0 && !m_form.m_sizeable) {
        m_form.setMinimumSize(0, 0);
        m_form.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

TFormContactEdit::ResizeScope::~ResizeScope()
{
    // Only the last scope to end fixes the size again, at whatever was reached. Without the count,
    // the end of RestoreFormSize would freeze the form in the middle of LoadLayout.
    if (--m_form.m_resizing == 0 && !m_form.m_sizeable)
        m_form.setFixedSize(m_form.size());
}

// ---------------------------------------------------------------- form settings

TStoredFormSize TFormContactEdit::StoreFormSize() const
{
    return zv::StoreFormSize(this);
}

bool TFormContactEdit::FormIsResized(const TStoredFormSize& compareWith) const
{
    return FormSizeDiffers(this, compareWith);
}

void TFormContactEdit::RestoreFormSize(const TStoredFormSize& size)
{
    // Needed here too, because a panel can ask for the original size through OnResetFormSize
    // outside LoadLayout.
    const ResizeScope resizing(*this);
    zv::RestoreFormSize(this, size);
}

int TFormContactEdit::BtnIconSize() const
{
    return IconSizeForPPI(this);
}

void TFormContactEdit::SetGroupheader(TZeFont& font) const
{
    SetHeaderFont(this, font);
}

void TFormContactEdit::DoOnCreate()
{
    PrepareForm(this);
}

void TFormContactEdit::DoOnFirstShow()
{
    LoadFormSettingsSafe(this);
}

QString TFormContactEdit::SaveUserSettings()
{
    return SaveFormSettings(this);
}

// ---------------------------------------------------------------- the run's dialog

TFormContactEdit* FormContactEdit()
{
    // Null until a dialog has been created; the caller does not own the result.
    return g_form.get();
}

TFormContactEdit& CreateFormContactEdit(const TFormContactEditDatabases& databases)
{
    // The new dialog is built before the old one is destroyed. The old one saves its settings
    // while being destroyed, and the new one reads them only at its first showing, so nothing is
    // lost in between.
    g_form = std::make_unique<TFormContactEdit>(databases);
    return *g_form;
}

void FreeFormContactEdit()
{
    // Destroying the dialog saves its settings if it was ever shown. The databases it points to
    // are not owned by it and stay.
    g_form.reset();
}

}  // namespace zv
