/*
 * Lets the user edit one named entry of the page format ini file in a modal dialog.
 * ShowPageFormatForm sets CreateNew and puts the name into EditName before exec; the show event
 * then takes that name as the entry's identity (FOldName) and reads its values into the fields. OK
 * passes the fields, the old name and CreateNew first to the check and then to the write, and
 * closes only when both succeed. FIni is shared by reading, checking and writing, so it has to be
 * opened before the dialog is shown.
 */
#include "options/form_page_format.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

#include "foundation/exceptions.h"
#include "foundation/settings/ini_file.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ze_error.h"
#include "options/page_format_rules.h"
#include "scanning/scanners/page_format.h"

namespace zv {

namespace {

ZV_RESTEXT(rsPfCaption, "Papierformat");
ZV_RESTEXT(rsPfSize, "Seitengröße");
ZV_RESTEXT(rsPfName, "Bezeichnung");
ZV_RESTEXT(rsPfNameHint, "Name");
ZV_RESTEXT(rsPfHint, "Hinweis");
ZV_RESTEXT(rsPfHintHint, "Kurzhilfe, die in der Statuszeile zu sehen ist");
// The four edge names are kept in lower case; the constructor capitalizes them for the labels.
ZV_RESTEXT(rsPfLeft, "links");
ZV_RESTEXT(rsPfLeftHint, "Linker Rand in mm");
ZV_RESTEXT(rsPfTop, "oben");
ZV_RESTEXT(rsPfTopHint, "Oberer Rand in mm. In der Regel gleich 0.");
ZV_RESTEXT(rsPfRight, "rechts");
ZV_RESTEXT(rsPfRightHint, "Rechter Rand in mm");
ZV_RESTEXT(rsPfBottom, "unten");
ZV_RESTEXT(rsPfBottomHint, "Unterer Rand in mm");
ZV_RESTEXT(rsPfOk, "&OK");
ZV_RESTEXT(rsPfOkHint, "Änderungen speichern und Fenster schließen");
ZV_RESTEXT(rsPfCancel, "&Abbrechen");
ZV_RESTEXT(rsPfCancelHint, "Änderungen verwerfen und Fenster schließen");
ZV_RESTEXT(rsPfHelp, "&Hilfe");
ZV_RESTEXT(rsPfHelpHint, "Hilfeüberblick");

constexpr int kHelpPageFormat = 4300;

// The hint also serves as placeholder text, so an empty field shows inside itself what belongs
// there.
void setHints(QLabel* label, QLineEdit* edit, const QString& hint)
{
    label->setToolTip(hint);
    edit->setToolTip(hint);
    edit->setPlaceholderText(hint);
}

}  // namespace

TFormPageFormat::TFormPageFormat(QWidget* popupParent) : QDialog(popupParent)
{
    setObjectName(QStringLiteral("FormPageFormat"));
    PrepareForm(this);

    PanelMain = new QFrame(this);
    PanelMain->setObjectName(QStringLiteral("PanelMain"));
    GroupheaderSize = new QLabel(PanelMain);
    GroupheaderSize->setObjectName(QStringLiteral("GroupheaderSize"));
    // Takes the member pointers by reference and fills them. With "Left" the pair is named
    // LabelLeft and EditLeft; the buddy link lets the label's accelerator key move the focus to
    // its edit.
    const auto field = [this](QLabel*& label, QLineEdit*& edit, const char* name) {
        label = new QLabel(PanelMain);
        label->setObjectName(QStringLiteral("Label") + QLatin1String(name));
        edit = new QLineEdit(PanelMain);
        edit->setObjectName(QStringLiteral("Edit") + QLatin1String(name));
        label->setBuddy(edit);
    };
    field(LabelName, EditName, "Name");
    field(LabelHint, EditHint, "Hint");
    field(LabelLeft, EditLeft, "Left");
    field(LabelTop, EditTop, "Top");
    field(LabelRight, EditRight, "Right");
    field(LabelBottom, EditBottom, "Bottom");
    // The edges take only digits from the keyboard.
    for (QLineEdit* edge : {EditLeft, EditTop, EditRight, EditBottom})
        edge->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edge));

    auto* fields = new QFormLayout;
    fields->addRow(LabelName, EditName);
    fields->addRow(LabelHint, EditHint);
    fields->addRow(LabelLeft, EditLeft);
    fields->addRow(LabelTop, EditTop);
    fields->addRow(LabelRight, EditRight);
    fields->addRow(LabelBottom, EditBottom);
    auto* panel = new QVBoxLayout(PanelMain);
    panel->addWidget(GroupheaderSize);
    panel->addLayout(fields);
    // Has to run before the texts and connections below, which use the three button pointers.
    QHBoxLayout* buttons = CreateOkCancelHelpRow(this, BtnOk, BtnCancel, BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PanelMain, 1);
    layout->addLayout(buttons);

    // FormCreate: captions and hints, then the file.
    setWindowTitle(LoadResString(rsPfCaption));
    GroupheaderSize->setText(LoadResString(rsPfSize));
    GroupheaderSize->setToolTip(LoadResString(rsPfCaption));
    SetHeaderFont(GroupheaderSize);
    // The explicit "B" here and "i" for the hint keep clear of the H of "&Hilfe", the O of "&OK"
    // and the A of "&Abbrechen".
    LabelName->setText(InsertAccelerator(LoadResString(rsPfName), QStringLiteral("B")));
    setHints(LabelName, EditName, LoadResString(rsPfNameHint));
    LabelHint->setText(InsertAccelerator(LoadResString(rsPfHint), QStringLiteral("i")));
    setHints(LabelHint, EditHint, LoadResString(rsPfHintHint));
    // An empty key means the first letter of the capitalized caption: "links" becomes "Links" with
    // L. "oben" is given "e" instead, because its O already belongs to "&OK".
    const auto edge = [](QLabel* label, QLineEdit* edit, const ResText& caption, const QString& key, const ResText& hint) {
        const QString text = Capitalize(LoadResString(caption));
        label->setText(InsertAccelerator(text, key.isEmpty() ? text.left(1) : key));
        setHints(label, edit, LoadResString(hint));
    };
    edge(LabelLeft, EditLeft, rsPfLeft, {}, rsPfLeftHint);
    edge(LabelTop, EditTop, rsPfTop, QStringLiteral("e"), rsPfTopHint);
    edge(LabelRight, EditRight, rsPfRight, {}, rsPfRightHint);
    edge(LabelBottom, EditBottom, rsPfBottom, {}, rsPfBottomHint);
    BtnOk->setText(LoadResString(rsPfOk));
    BtnOk->setToolTip(LoadResString(rsPfOkHint));
    BtnCancel->setText(LoadResString(rsPfCancel));
    BtnCancel->setToolTip(LoadResString(rsPfCancelHint));
    BtnHelp->setText(LoadResString(rsPfHelp));
    BtnHelp->setToolTip(LoadResString(rsPfHelpHint));
    // Held for the life of the form, so that FormShow and BtnOkClick work on the same file object.
    FIni = std::make_unique<TMemIniFile>(TPageFormats::FileName());

    connect(EditName, &QLineEdit::textChanged, this, [this] { EditNameChange(); });
    // BtnOkClick throws to refuse an entry, and Qt does not support exceptions passing through its
    // signal delivery, hence the CaughtSlot wrapper.
    connect(BtnOk, &QPushButton::clicked, this, CaughtSlot([this] { BtnOkClick(); }));
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this, [this] { BtnHelpClick(); });
    // EditName is still empty at this point, so OK starts out disabled.
    EditNameChange();
}

TFormPageFormat::~TFormPageFormat()
{
    // Runs after OK and Cancel alike. The child widgets still exist here, since the QObject base
    // deletes them only after this body.
    SaveFormSettings(this);
}

void TFormPageFormat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Loading again then would overwrite what the user has typed.
    if (event->spontaneous())
        return;
    // An exception must not leave an event handler and enter Qt's event loop, so a failed load is
    // reported here.
    try {
        FormShow();
    } catch (const std::exception&) {
        ShowCaughtException();
    }
}

void TFormPageFormat::FormShow()
{
    if (FFirstShow) {
        FFirstShow = false;
        LoadFormSettingsSafe(this);
        AdjustPanelToStyle(this, PanelMain);
    }
    // The name at showing time stays the key of the entry while EditName may change. If "A4" is
    // retyped as "A4 quer", OK passes "A4 quer" in the entry and "A4" as the old name.
    FOldName = EditName->text();
    EditNameChange();
    const TPageFormatEntry entry = ReadPageFormatEntry(*FIni, FOldName);
    EditHint->setText(entry.Hint);
    EditLeft->setText(entry.Left);
    EditTop->setText(entry.Top);
    EditRight->setText(entry.Right);
    EditBottom->setText(entry.Bottom);
}

void TFormPageFormat::EditNameChange()
{
    // Tests the text as typed, without trimming; further rules are applied when OK is clicked.
    BtnOk->setEnabled(!EditName->text().isEmpty());
}

void TFormPageFormat::BtnHelpClick()
{
    ShowHelpContext(kHelpPageFormat);
}

void TFormPageFormat::BtnOkClick()
{
    // The initializer is positional: name, hint, left, top, right, bottom. The captions below keep
    // the same order of edges.
    const TPageFormatEntry entry{EditName->text(), EditHint->text(),  EditLeft->text(),
                                 EditTop->text(),  EditRight->text(), EditBottom->text()};
    const QString edgeCaptions[4] = {StripAccelerators(LabelLeft->text()), StripAccelerators(LabelTop->text()),
                                     StripAccelerators(LabelRight->text()), StripAccelerators(LabelBottom->text())};
    const TPageFormatCheck check = CheckPageFormatEntry(*FIni, entry, FOldName, CreateNew, edgeCaptions);
    QLineEdit* offending = nullptr;
    switch (check.Field) {
    case TPageFormatField::None: break;
    case TPageFormatField::Name: offending = EditName; break;
    case TPageFormatField::Left: offending = EditLeft; break;
    case TPageFormatField::Top: offending = EditTop; break;
    case TPageFormatField::Right: offending = EditRight; break;
    case TPageFormatField::Bottom: offending = EditBottom; break;
    }
    if (offending) {
        // The focus has to move before the throw, which leaves the method. As accept() is not
        // reached, the dialog stays open with the input intact.
        offending->setFocus();
        throw EZeError(check.Message);
    }
    try {
        WritePageFormatEntry(*FIni, entry, FOldName, CreateNew);
        FIni->UpdateFile();
    } catch (...) {
        // The file was not written: the next OK starts again from the file as it is.
        FIni = std::make_unique<TMemIniFile>(TPageFormats::FileName());
        // Passed on after the reload so that the slot wrapper can report the failure; accept() is
        // skipped.
        throw;
    }
    // Reached only after UpdateFile returned without an exception, which is why an accepted result
    // stands for a saved entry.
    accept();
}

bool ShowPageFormatForm(QWidget* popupParent, const QString& caption, const QString& formatName, bool createNew)
{
    TFormPageFormat form(popupParent);
    form.CreateNew = createNew;
    form.setWindowTitle(caption);
    // Must precede exec(), because showing the form reads the entry named here. The change signal
    // also enables OK for a non-empty name.
    form.EditName->setText(formatName);
    return form.exec() == QDialog::Accepted;
}

}  // namespace zv
