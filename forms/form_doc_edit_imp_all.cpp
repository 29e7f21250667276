/*
 * Asks whether the remaining files of an import go in without further editing, and which field
 * values they take along. Execute keeps a single form for the program's run: it fills the grid,
 * shows the form modally and reads the ticked rows back as "name=value" lines. The box above the
 * grid decides whether the rows count at all, and also whether the form has its full or its small
 * height.
 */
#include "forms/form_doc_edit_imp_all.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/form_db_edit_import_rules.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsImpAllCaption, "Bestätigen");
ZV_RESTEXT(rsImpAllForce, "Änderungen &auch für die noch zu importierenden Dokumente übernehmen:");
ZV_RESTEXT(rsImpAllRemaining, "Es sind noch mindestens %d Dateien zu importieren.");
ZV_RESTEXT(rsImpAllQuestion, "Sollen alle Dokumente ohne weitere Bearbeitung importiert werden?");
ZV_RESTEXT(rsImpAllFieldName, "Feldname");
ZV_RESTEXT(rsImpAllValue, "Wert übernehmen");
ZV_RESTEXT(rsImpAllYes, "&Ja");
ZV_RESTEXT(rsImpAllNo, "&Nein");
ZV_RESTEXT(rsImpAllHelp, "&Hilfe");

constexpr int kHelpImpAll = 9300;
// The column numbers must match the order of the header labels set in the constructor.
constexpr int kColumnSelected = 0;
constexpr int kColumnName = 1;
constexpr int kColumnValue = 2;

// The guarded pointer turns null when the form is deleted, so the next Execute makes a new one
// instead of using a dead object.
QPointer<TFormDocEditImpAll>& instance()
{
    static QPointer<TFormDocEditImpAll> form;
    return form;
}

}  // namespace

TFormDocEditImpAll::TFormDocEditImpAll(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormDocEditImpAll"));
    setWindowTitle(LoadResString(rsImpAllCaption));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* image = new QLabel(this);
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    image->setAlignment(Qt::AlignTop);
    LabelMessage = new QLabel(this);
    LabelMessage->setObjectName(QStringLiteral("LabelMessage"));
    LabelMessage->setWordWrap(true);
    top->addWidget(image);
    top->addWidget(LabelMessage, 1);
    layout->addLayout(top);
    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    layout->addWidget(Bevel);
    CBForceModifiedFields = new QCheckBox(LoadResString(rsImpAllForce), this);
    CBForceModifiedFields->setObjectName(QStringLiteral("CBForceModifiedFields"));
    // Applies to a new form only; on later calls the box is as the user left it.
    CBForceModifiedFields->setChecked(true);
    layout->addWidget(CBForceModifiedFields);
    GridFields = new QTableWidget(0, 3, this);
    GridFields->setObjectName(QStringLiteral("GridFields"));
    GridFields->setHorizontalHeaderLabels({QString(), LoadResString(rsImpAllFieldName), LoadResString(rsImpAllValue)});
    GridFields->verticalHeader()->hide();
    GridFields->horizontalHeader()->setSectionResizeMode(kColumnSelected, QHeaderView::ResizeToContents);
    GridFields->horizontalHeader()->setStretchLastSection(true);
    GridFields->setSelectionMode(QAbstractItemView::NoSelection);
    GridFields->setMinimumHeight(120);
    layout->addWidget(GridFields, 1);
    auto* buttons = new QHBoxLayout;
    BtnYes = new QPushButton(LoadResString(rsImpAllYes), this);
    BtnYes->setObjectName(QStringLiteral("BtnYes"));
    // Enter answers Yes, while Esc goes through reject and answers No.
    BtnYes->setDefault(true);
    BtnNo = new QPushButton(LoadResString(rsImpAllNo), this);
    BtnNo->setObjectName(QStringLiteral("BtnNo"));
    BtnHelp = new QPushButton(LoadResString(rsImpAllHelp), this);
    BtnHelp->setObjectName(QStringLiteral("BtnHelp"));
    buttons->addStretch(1);
    buttons->addWidget(BtnYes);
    buttons->addWidget(BtnNo);
    buttons->addWidget(BtnHelp);
    layout->addLayout(buttons);
    resize(480, 360);

    connect(BtnYes, &QPushButton::clicked, this, [this] { done(mrYes); });
    connect(BtnNo, &QPushButton::clicked, this, [this] { done(mrNo); });
    connect(BtnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpImpAll); });
    connect(CBForceModifiedFields, &QCheckBox::clicked, this, [this] { CBForceModifiedFieldsClick(); });
}

// The list modifiedFields is both input and output: it is replaced by the ticked rows whatever the
// answer, after a No as well. If the form is destroyed while it is shown, the list comes back
// empty.
bool TFormDocEditImpAll::Execute(QWidget*, int remainingCount, QStringList& modifiedFields,
                                 const QStringList& fieldsWithList)
{
    // 1.
    QPointer<TFormDocEditImpAll>& form = instance();
    if (!form) {
        // Made without a parent, so no other widget deletes it; the connection below does so when
        // the program quits.
        form = new TFormDocEditImpAll;
        // A static, so the connection is made once even if the form is made again; the handler
        // looks up the instance at quit time, and deleting null does nothing.
        static const bool freedAtQuit =
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete instance().data(); });
        Q_UNUSED(freedAtQuit);
    }
    // 2.
    form->LabelMessage->setText(SafeFormat(LoadResString(rsImpAllRemaining), {remainingCount}) + u'\n'
                                + LoadResString(rsImpAllQuestion));
    // 3.
    form->fill(modifiedFields, fieldsWithList);
    // 4.
    const int result = form->exec();
    // 5.
    modifiedFields = form ? form->chosenFields() : QStringList();
    // 6.
    return result == mrYes;
}

void TFormDocEditImpAll::fill(const QStringList& modifiedFields, const QStringList& fieldsWithList)
{
    // The form is reused, so the rows of the previous call have to go first.
    GridFields->setRowCount(0);
    // With no fields at all, box and line are hidden; FormShow takes the hidden box as the sign
    // for the small height.
    const bool any = !modifiedFields.isEmpty() || !fieldsWithList.isEmpty();
    CBForceModifiedFields->setVisible(any);
    Bevel->setVisible(any);
    if (!any)
        return;
    const auto addRow = [this](const QString& line, bool selected) {
        // Splits at the first equals sign: "Title=a=b" gives the name "Title" and the value "a=b".
        // A line without one is all name, with an empty value.
        const qsizetype separator = line.indexOf(u'=');
        const int row = GridFields->rowCount();
        GridFields->insertRow(row);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        check->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
        GridFields->setItem(row, kColumnSelected, check);
        auto* name = new QTableWidgetItem(separator < 0 ? line : line.left(separator));
        name->setFlags(Qt::ItemIsEnabled);
        GridFields->setItem(row, kColumnName, name);
        // This item keeps the default flags, so the value can be edited in the grid, unlike the
        // name.
        GridFields->setItem(row, kColumnValue, new QTableWidgetItem(separator < 0 ? QString() : line.mid(separator + 1)));
    };
    // Fields the user changed start ticked, those from the list unticked. They also come first,
    // which matters for duplicates in chosenFields.
    for (const QString& line : modifiedFields)
        addRow(line, true);
    for (const QString& line : fieldsWithList)
        addRow(line, false);
}

QStringList TFormDocEditImpAll::chosenFields() const
{
    QStringList result;
    // An unticked box means no values are taken over, whatever is ticked in the grid.
    if (!CBForceModifiedFields->isChecked())
        return result;
    const QString leer = LoadResString(rsImpLeer);
    for (int place = 0; place < GridFields->rowCount(); ++place) {
        // Walks the rows in the order shown and maps each place to its row in the table.
        const int row = GridFields->verticalHeader()->logicalIndex(place);
        if (GridFields->item(row, kColumnSelected)->checkState() != Qt::Checked)
            continue;
        const QString value = GridFields->item(row, kColumnValue)->text();
        const QString name = ImpAllFieldNameOfKey(GridFields->item(row, kColumnName)->text());
        // An emptied value is passed on as the marker, so the line still says that the field is to
        // be emptied.
        const QString line = name + u'=' + (value.isEmpty() ? leer : value);
        bool replaced = false;
        // For a name that occurs twice the later row wins but keeps the earlier place: "Title=a"
        // followed by "title=b" leaves only "title=b".
        for (QString& earlier : result)
            if (earlier.left(earlier.indexOf(u'=')).compare(name, Qt::CaseInsensitive) == 0) {
                earlier = line;
                replaced = true;
            }
        if (!replaced)
            result << line;
    }
    return result;
}

void TFormDocEditImpAll::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, for instance on restoring a minimised
    // window; they must not reset the height.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

// Esc and the window's close button end here, so exec returns mrNo for them and not Qt's own
// reject code.
void TFormDocEditImpAll::reject()
{
    done(mrNo);
}

void TFormDocEditImpAll::FormShow()
{
    // Measured at the first show only, while the value is still negative; a full height of 360
    // with a grid of 200 gives a small height of 160. Later calls return to these heights.
    if (FFullHeight < 0) {
        FFullHeight = height();
        FSmallHeight = FFullHeight - GridFields->height();
    }
    resize(width(), !CBForceModifiedFields->isHidden() ? FFullHeight : FSmallHeight);
    // Brings the grid in line with a box that may still be unticked from the call before.
    CBForceModifiedFieldsClick();
}

void TFormDocEditImpAll::CBForceModifiedFieldsClick()
{
    // Asks isHidden because isVisible would also be false whenever the dialog itself is not shown.
    const bool full = !CBForceModifiedFields->isHidden() && CBForceModifiedFields->isChecked();
    GridFields->setVisible(full);
    // Before the first show there are no heights yet, so only the grid's visibility changes.
    if (FFullHeight >= 0) {
        // Lifts a minimum height set on the dialog, which could keep it from shrinking.
        setMinimumHeight(0);
        resize(width(), full ? FFullHeight : FSmallHeight);
    }
}

// Null until the first Execute, and again once the form has been deleted.
TFormDocEditImpAll* FormDocEditImpAll()
{
    return instance().data();
}

}  // namespace zv
