#include "admin/form_db_props.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "admin/form_conn_params.h"
#include "database/custom_ze_database.h"
#include "foundation/exceptions.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

constexpr int kModifiedImage = 5;
constexpr int kHelpContext = 5800;

const char* const kRowKeys[] = {"Verbindung", "Login beim Öffnen", "Nachricht beim Öffnen"};

}  // namespace

TFormDbProps::TFormDbProps(TCustomZeDatabase* archive, TCustomZeDatabase* applDatabase, TCustomZeDatabase* contactDB,
                           QWidget* parent)
    : QDialog(parent), m_props(archive, applDatabase, contactDB)
{
    setObjectName(QStringLiteral("FormDbProps"));
    setWindowTitle(QStringLiteral("Datenbank-Eigenschaften"));
    PrepareForm(this);

    auto* layout = new QVBoxLayout(this);
    TabControl = new QTabBar(this);
    TabControl->addTab(InsertAccelerator(QStringLiteral("Archivdatenbank"), QStringLiteral("r")));
    TabControl->addTab(InsertAccelerator(QStringLiteral("Anwendungsdatenbank"), QStringLiteral("n")));
    TabControl->addTab(InsertAccelerator(QStringLiteral("Kontaktdatenbank"), QStringLiteral("k")));
    layout->addWidget(TabControl);

    auto* grid = new QGridLayout;
    LabelFileName = new QLabel(InsertAccelerator(QStringLiteral("Datei"), QStringLiteral("e")), this);
    EditFileName = new QLineEdit(this);
    EditFileName->setReadOnly(true);
    EditFileName->setToolTip(QStringLiteral("Datenbankdatei"));
    LabelFileName->setBuddy(EditFileName);
    LabelDriver = new QLabel(QStringLiteral("&") + QStringLiteral("Treiber"), this);
    EditDriver = new QLineEdit(this);
    EditDriver->setReadOnly(true);
    EditDriver->setToolTip(QStringLiteral("Datenbankformat"));
    LabelDriver->setBuddy(EditDriver);
    grid->addWidget(LabelFileName, 0, 0);
    grid->addWidget(EditFileName, 0, 1);
    grid->addWidget(LabelDriver, 1, 0);
    grid->addWidget(EditDriver, 1, 1);
    layout->addLayout(grid);

    LabelValues = new QLabel(QStringLiteral("Eigenschaften"), this);
    layout->addWidget(LabelValues);
    ValueListEditor = new QTableWidget(3, 3, this);
    ValueListEditor->horizontalHeader()->hide();
    ValueListEditor->verticalHeader()->hide();
    ValueListEditor->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    LabelValues->setBuddy(ValueListEditor);
    for (int row = 0; row < 3; ++row) {
        auto* key = new QTableWidgetItem(QString::fromUtf8(kRowKeys[row]));
        key->setFlags(Qt::ItemIsEnabled);
        ValueListEditor->setItem(row, 0, key);
        auto* value = new QTableWidgetItem;
        if (row != RowOnOpenMsg)
            value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        ValueListEditor->setItem(row, 1, value);
    }
    BtnConnection = new QToolButton(ValueListEditor);
    BtnConnection->setText(QStringLiteral("..."));
    ValueListEditor->setCellWidget(RowConnection, 2, BtnConnection);
    layout->addWidget(ValueListEditor, 1);

    auto* buttons = new QHBoxLayout;
    BtnOk = new QPushButton(QStringLiteral("&OK"), this);
    BtnOk->setToolTip(QStringLiteral("Änderungen speichern und Fenster schließen"));
    BtnCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    BtnCancel->setToolTip(QStringLiteral("Änderungen verwerfen und Fenster schließen"));
    BtnApply = new QPushButton(QStringLiteral("&Übernehmen"), this);
    BtnApply->setToolTip(QStringLiteral("Änderungen speichern ohne das Fenster zu schließen"));
    BtnApply->setEnabled(false);
    BtnHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    BtnHelp->setToolTip(QStringLiteral("Hilfeüberblick"));
    SetHelpContext(BtnHelp, kHelpContext);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    buttons->addWidget(BtnApply);
    buttons->addWidget(BtnHelp);
    layout->addLayout(buttons);

    ExecuteConnectionEditor = [this](QStringList& params, const QString& caption) {
        TFormConnParams editor(params, caption, this);
        if (editor.exec() != QDialog::Accepted)
            return false;
        params = editor.Params();
        return true;
    };

    connect(TabControl, &QTabBar::currentChanged, this, CaughtSlot([this] {
        TabControlChanging();
        TabControlChange();
    }));
    connect(ValueListEditor, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == 1)
            ValueListEditorStringsChange();
    });
    connect(BtnConnection, &QToolButton::clicked, this, CaughtSlot([this] { ValueListEditorEditButtonClick(); }));
    connect(BtnOk, &QPushButton::clicked, this, CaughtSlot([this] { BtnOkClick(); }));
    connect(BtnApply, &QPushButton::clicked, this, CaughtSlot([this] { BtnApplyClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
}

TFormDbProps::~TFormDbProps() = default;

QString TFormDbProps::RowValue(int row) const
{
    const QTableWidgetItem* item = ValueListEditor->item(row, 1);
    return item ? item->text() : QString();
}

void TFormDbProps::SetRowValue(int row, const QString& value)
{
    ValueListEditor->item(row, 1)->setText(value);
}

TCustomZeDatabase* TFormDbProps::GetCurrDatabase()
{
    return m_props.Tab(TabControl->currentIndex()).database;
}

QStringList& TFormDbProps::GetCurrConDefParams()
{
    return m_props.Tab(TabControl->currentIndex()).conDefParams;
}

bool TFormDbProps::GetCurrLoginPrompt()
{
    return m_props.Tab(TabControl->currentIndex()).loginPrompt;
}

void TFormDbProps::SetCurrLoginPrompt(bool loginPrompt)
{
    m_props.Tab(TabControl->currentIndex()).loginPrompt = loginPrompt;
}

QString TFormDbProps::GetCurrOnOpenMsg()
{
    return m_props.Tab(TabControl->currentIndex()).onOpenMsg;
}

void TFormDbProps::SetCurrOnOpenMsg(const QString& message)
{
    m_props.Tab(TabControl->currentIndex()).onOpenMsg = message;
}

bool TFormDbProps::GetCurrModified() const
{
    return m_props.Modified(TabControl->currentIndex());
}

void TFormDbProps::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window system's own show events (a restore from minimised, say) are no new showing:
    // reading the values again would undo what was typed on the tabs.
    if (event->spontaneous())
        return;
    m_props.Load([] { ShowCaughtException(); });
    // Disabling the selected tab would move the selection to the next enabled one: the
    // selection stays where it is, so that a closed database's tab says so when shown first.
    const int current = TabControl->currentIndex();
    {
        const QSignalBlocker blocker(TabControl);
        for (int index = 0; index < 3; ++index)
            TabControl->setTabEnabled(index, m_props.Tab(index).loaded);
        TabControl->setCurrentIndex(current);
    }
    if (!m_firstShow)
        return;
    m_firstShow = false;
    try {
        TabControlChange();
    } catch (...) {
        ShowCaughtException();
    }
    LoadFormSettingsSafe(this);
}

void TFormDbProps::done(int result)
{
    SaveFormSettings(this);
    QDialog::done(result);
}

void TFormDbProps::TabControlChange()
{
    TDbPropsTab& tab = m_props.Tab(TabControl->currentIndex());
    m_shownTab = TabControl->currentIndex();
    if (!tab.Connected())
        MessageDlgText(this, QStringLiteral("Die Datenbank ist nicht verbunden."), TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK}, 0);
    // Only values read from the open database can be edited: saving the others would write them
    // over what is stored.
    const bool editable = tab.loaded;
    m_filling = true;
    // Also when filling fails: later edits must still mark the tab.
    const auto filled = qScopeGuard([this] { m_filling = false; });
    const QString fileName = tab.database ? tab.database->DBFileName() : QString();
    EditFileName->setText(EditFileName->fontMetrics().elidedText(fileName, Qt::ElideMiddle, qMax(0, EditFileName->width() - 8)));
    EditFileName->setToolTip(fileName);
    QString driver;
    if (tab.database) {
        try {
            driver = tab.database->DriverInfo();
        } catch (const EZeError&) {
            // A database object that was never opened has no driver yet: the box stays empty.
            if (tab.Connected())
                throw;
        }
    }
    EditDriver->setText(driver);
    if (tab.UsesAccessFile()) {
        LoadConDefParams(fileName, tab.conDefParams);
        SetRowValue(RowConnection, ConnectionRowText(tab.conDefParams));
        BtnConnection->setVisible(true);
        BtnConnection->setEnabled(editable);
        ValueListEditor->removeCellWidget(RowLoginPrompt, 2);
        ComboLoginPrompt = new QComboBox(ValueListEditor);
        ComboLoginPrompt->addItems(FItemPropListYesNo);
        ComboLoginPrompt->setCurrentText(loginText(tab.loginPrompt));
        ComboLoginPrompt->setEnabled(editable);
        connect(ComboLoginPrompt, &QComboBox::currentTextChanged, this, [this](const QString& text) {
            if (!m_filling)
                SetRowValue(RowLoginPrompt, text);
        });
        ValueListEditor->setCellWidget(RowLoginPrompt, 2, ComboLoginPrompt);
        SetRowValue(RowLoginPrompt, loginText(tab.loginPrompt));
    } else {
        SetRowValue(RowConnection, QStringLiteral("(") + QStringLiteral("Standard") + QStringLiteral(")"));
        BtnConnection->setVisible(false);
        ValueListEditor->removeCellWidget(RowLoginPrompt, 2);
        ComboLoginPrompt = nullptr;
        SetRowValue(RowLoginPrompt, loginText(false));
    }
    SetRowValue(RowOnOpenMsg, tab.onOpenMsg);
    QTableWidgetItem* message = ValueListEditor->item(RowOnOpenMsg, 1);
    message->setFlags(editable ? message->flags() | Qt::ItemIsEditable : message->flags() & ~Qt::ItemIsEditable);
}

void TFormDbProps::TabControlChanging()
{
    if (m_shownTab >= 0 && m_shownTab != TabControl->currentIndex())
        storeTab(m_shownTab);
}

void TFormDbProps::StoreCurrTab()
{
    storeTab(TabControl->currentIndex());
}

QString TFormDbProps::loginText(bool loginPrompt) const
{
    return FItemPropListYesNo.value(loginPrompt ? 1 : 0);
}

void TFormDbProps::storeTab(int index)
{
    TDbPropsTab& tab = m_props.Tab(index);
    if (!tab.modified)
        return;
    if (tab.UsesAccessFile())
        tab.loginPrompt = RowValue(RowLoginPrompt) == loginText(true);
    tab.onOpenMsg = RowValue(RowOnOpenMsg);
}

void TFormDbProps::SetCurrModified()
{
    TDbPropsTab& tab = m_props.Tab(TabControl->currentIndex());
    if (!tab.loaded)
        return;
    tab.modified = true;
    updateTabMarks();
}

void TFormDbProps::ValueListEditorStringsChange()
{
    SetCurrModified();
}

void TFormDbProps::updateTabMarks()
{
    const QIcon mark = DModImages() ? DModImages()->ImagesSvg16().Icon(kModifiedImage) : QIcon();
    for (int index = 0; index < 3; ++index)
        TabControl->setTabIcon(index, m_props.Modified(index) ? mark : QIcon());
    // The icon may be empty without the image module; the tab's data carries the mark as well.
    for (int index = 0; index < 3; ++index)
        TabControl->setTabData(index, m_props.Modified(index) ? kModifiedImage : -1);
    BtnApply->setEnabled(m_props.AnyModified());
}

void TFormDbProps::ValueListEditorEditButtonClick()
{
    TDbPropsTab& tab = m_props.Tab(TabControl->currentIndex());
    if (!tab.loaded)
        return;
    // The editor works on a copy; a confirmed copy replaces the tab's list.
    QStringList copy = tab.conDefParams;
    struct Marked {
        TFormDbProps* form;
        ~Marked() { form->SetCurrModified(); }
    } marked{this};
    if (ExecuteConnectionEditor(copy, StripAccelerators(TabControl->tabText(TabControl->currentIndex())))) {
        tab.conDefParams = copy;
        m_filling = true;
        SetRowValue(RowConnection, ConnectionRowText(tab.conDefParams));
        m_filling = false;
    }
}

void TFormDbProps::SaveChanges()
{
    // Whatever happens, the marks show what is still unsaved.
    struct Marks {
        TFormDbProps* form;
        ~Marks() { form->updateTabMarks(); }
    } marks{this};
    m_props.SaveChanges();
}

void TFormDbProps::BtnOkClick()
{
    StoreCurrTab();
    SaveChanges();
    accept();
}

void TFormDbProps::BtnApplyClick()
{
    StoreCurrTab();
    SaveChanges();
}

}  // namespace zv
