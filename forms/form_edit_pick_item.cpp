/*
 * Runs the modal dialog that edits one pick-list item and carries its values in and out. The
 * static entry points take the registered dialog or build a temporary one and pass their arguments
 * to run, which fills the widgets, waits for the user and writes results back only after an
 * accepted close that changed something. In between, showEvent chooses the visible pages from
 * m_extended and m_periods, and done keeps the dialog open until the close check passes. Decisions
 * about texts, periods and hints are left to the rules functions; the code here converts between
 * controls and values.
 */
#include "forms/form_edit_pick_item.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/addresses.h"
#include "foundation/colour_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/form_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// Non-owning pointer to the dialog that registered itself in its constructor. EditChoiceListItem
// reuses that dialog, and the destructor clears the pointer so that it does not dangle.
TFormEditPickItem* g_instance = nullptr;

// The colours the colour boxes offer: standard, extended and system colours and the default.
constexpr TColor kBoxColours[] = {
    clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime, clYellow,
    clBlue, clFuchsia, clAqua, clWhite, TColor(0x00C0DCC0), TColor(0x00F0CAA6), TColor(0x00F0FBFF),
    TColor(0x00A4A0A0), clScrollBar, clBackground, clActiveCaption, clInactiveCaption, clMenu, clWindow,
    clWindowFrame, clMenuText, clWindowText, clCaptionText, clActiveBorder, clInactiveBorder, clAppWorkSpace,
    clHighlight, clHighlightText, clBtnFace, clBtnShadow, clGrayText, clBtnText, clInactiveCaptionText,
    clBtnHighlight, cl3DDkShadow, cl3DLight, clInfoText, clInfoBk, clHotLight, clGradientActiveCaption,
    clGradientInactiveCaption, clMenuHighlight, clMenuBar, TColor(0x20000000)};

// Stored as an int, while real colours are stored as quint32. selectedColour relies on this
// difference in type to tell the entry from a colour.
constexpr int kCustomColour = -2;  // data of the entry that picks a colour of one's own

// Fill and outline both span pixels 1 to 14, because drawRect with a one-pixel pen reaches one
// pixel beyond its width of 13. The outline therefore has to be drawn after the fill. A colour
// without a valid QColor leaves the inside transparent, so only the frame shows.
QIcon swatch(TColor colour, const QPalette& palette)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor shown = ColorToQColor(colour, palette);
    painter.fillRect(1, 1, 14, 14, shown.isValid() ? shown : QColor(Qt::transparent));
    painter.setPen(Qt::black);
    painter.drawRect(1, 1, 13, 13);
    return QIcon(pixmap);
}

// A negative `at` appends; otherwise the entry goes in front of the one at that index. The data
// must stay a quint32, because selectColour searches for it and selectedColour checks its type.
void addColour(QComboBox* box, TColor colour, int at = -1)
{
    const QString name = ColorToString(colour);
    const QVariant data = QVariant::fromValue(quint32(colour));
    if (at < 0)
        box->addItem(swatch(colour, box->palette()), name, data);
    else
        box->insertItem(at, swatch(colour, box->palette()), name, data);
}

// Puts the custom entry last, after the fixed colours. selectColour depends on that position when
// it inserts a colour in front of it.
QComboBox* colourBox(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const TColor colour : kBoxColours)
        addColour(box, colour);
    box->addItem(QStringLiteral("Benutzerdefiniert..."), kCustomColour);
    box->setMaxVisibleItems(ConfigurationOrDefaults().DropDownCount);
    // The activated signal reports a choice by the user and not a setCurrentIndex from code, so
    // filling the dialog does not open the colour picker.
    QObject::connect(box, &QComboBox::activated, box, [box](int index) {
        if (box->itemData(index).toInt() != kCustomColour)
            return;
        const QColor chosen = QColorDialog::getColor(Qt::white, box);
        // A cancelled picker returns an invalid colour. The box then goes to its first entry,
        // clBlack, and does not rest on the custom entry.
        if (!chosen.isValid()) {
            box->setCurrentIndex(0);
            return;
        }
        const TColor colour = QColorToColor(chosen);
        // Inserting at the custom entry's own index pushes that entry one down, and the current
        // index moves with it. Selecting `index` afterwards is what lands on the new colour.
        addColour(box, colour, index);
        box->setCurrentIndex(index);
    });
    return box;
}

void selectColour(QComboBox* box, TColor colour)
{
    int index = box->findData(QVariant::fromValue(quint32(colour)));
    if (index < 0) {
        // The custom entry is the last one, so a new colour takes over its index. With the 51
        // fixed colours and the custom entry, count() is 52: the first unlisted colour goes in at
        // 51 and the custom entry moves to 52.
        index = box->count() - 1;
        addColour(box, colour, index);
    }
    box->setCurrentIndex(index);
}

// The custom entry holds an int, and a box without a current entry gives an invalid variant; both
// yield the fallback. run passes the item's present colour, so such a box counts as unchanged.
TColor selectedColour(const QComboBox* box, TColor fallback)
{
    const QVariant data = box->currentData();
    return data.typeId() == QMetaType::UInt ? TColor(data.toUInt()) : fallback;
}

// Qt turns the character after "&" into the Alt shortcut: "Fett" becomes "&Fett" and answers to
// Alt+F.
QString withAccelerator(const QString& text)
{
    return u'&' + text;
}

}  // namespace

// Values are trimmed before the test, so one that holds only blanks counts as empty.
TRetentionLinkSettings RetentionLinkSettings()
{
    const TConfiguration& config = ConfigurationOrDefaults();
    const QString address = config.MakerRetentionPeriodsUrl.trimmed();
    const QString site = config.MakerRetentionPeriodsSite.trimmed();
    return {address.isEmpty() ? QStringLiteral("https://www.zevara.de/aufbewahrungsfristen") : address,
            site.isEmpty() ? QStringLiteral("zevara.de") : site};
}

// Builds all three pages whatever the later call needs; showEvent hides the ones that are not
// wanted. The pages start without a parent and get one from addTab, so Qt deletes them with the
// dialog.
TFormEditPickItem::TFormEditPickItem(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEditPickItem"));
    if (!g_instance)
        g_instance = this;
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(m_tabs);

    m_tabGeneral = new QWidget;
    m_tabGeneral->setObjectName(QStringLiteral("TabShGeneral"));
    auto* general = new QVBoxLayout(m_tabGeneral);
    auto* labelCaption = new QLabel(withAccelerator(QStringLiteral("Bezeichnung")), m_tabGeneral);
    labelCaption->setToolTip(QStringLiteral("Eindeutiger Projektname"));
    m_editCaption = new QLineEdit(m_tabGeneral);
    m_editCaption->setObjectName(QStringLiteral("EditCaption"));
    m_editCaption->setToolTip(labelCaption->toolTip());
    labelCaption->setBuddy(m_editCaption);
    auto* recognitionHeader = new QLabel(QStringLiteral("Belegerkennung"), m_tabGeneral);
    SetHeaderFont(recognitionHeader);
    auto* recognition = new QLabel(
        QStringLiteral("Optionale Liste von Suchbegriffen, mit denen Dokumente automatisch diesem Attribut "
                       "zugeordnet werden. Gut geeignet sind eindeutige und längere Phrasen. Ein Begriff je "
                       "Zeile, Leerzeichen sowie Groß-, Kleinschreibung werden nicht beachtet."),
        m_tabGeneral);
    recognition->setWordWrap(true);
    m_memoRecognition = new QPlainTextEdit(m_tabGeneral);
    m_memoRecognition->setObjectName(QStringLiteral("MemoRecognition"));
    m_memoRecognition->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (QWidget* w : std::initializer_list<QWidget*>{labelCaption, m_editCaption, recognitionHeader, recognition,
                                                      m_memoRecognition})
        general->addWidget(w);
    m_tabs->addTab(m_tabGeneral, withAccelerator(UpperFirstChar(QStringLiteral("allgemein"))));

    m_tabEx = new QWidget;
    m_tabEx->setObjectName(QStringLiteral("TabShEx"));
    auto* ex = new QFormLayout(m_tabEx);
    m_memoHint = new QPlainTextEdit(m_tabEx);
    m_memoHint->setObjectName(QStringLiteral("MemoHint"));
    m_memoHint->setLineWrapMode(QPlainTextEdit::NoWrap);
    ex->addRow(QStringLiteral("Beschreibung"), m_memoHint);
    m_coboxImage = new QComboBox(m_tabEx);
    m_coboxImage->setObjectName(QStringLiteral("CoboxImage"));
    m_coboxImage->setToolTip(QStringLiteral("Die Grafik wird im Navigator vor der Bezeichnung plaziert"));
    // Entry 0 stands for no image. It has to come before the document images, because run maps
    // ImageIndex n to entry n + 1. Without an image module it stays the only entry.
    m_coboxImage->addItem(u'[' + UpperFirstChar(QStringLiteral("leer")) + u']', -1);
    if (const TDModImages* images = DModImages())
        images->AddDocImagesToCobox(m_coboxImage);
    ex->addRow(withAccelerator(QStringLiteral("Grafik")), m_coboxImage);
    m_coboxFontColor = colourBox(m_tabEx, QStringLiteral("CoboxFontColor"));
    ex->addRow(withAccelerator(QStringLiteral("Schriftfarbe")), m_coboxFontColor);
    m_coboxBackgrdColor = colourBox(m_tabEx, QStringLiteral("CoboxBackgrdColor"));
    ex->addRow(withAccelerator(QStringLiteral("Hintergrundfarbe")), m_coboxBackgrdColor);
    auto checkBox = [this](const char* name, const QString& caption) {
        auto* box = new QCheckBox(withAccelerator(caption), m_tabEx);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    m_cbBold = checkBox("CBBold", QStringLiteral("Fett"));
    m_cbItalic = checkBox("CBItalic", QStringLiteral("Kursiv"));
    m_cbStrikeOut = checkBox("CBStrikeOut", QStringLiteral("Durchgestrichen"));
    m_cbWarning = checkBox("CBWarning", QStringLiteral("Warnung"));
    m_cbWarning->setToolTip(QStringLiteral("Farbige Markierung im Eigenschaften-Dialog"));
    for (QCheckBox* box : {m_cbBold, m_cbItalic, m_cbStrikeOut, m_cbWarning})
        ex->addRow(box);
    auto* btnReset = new QPushButton(withAccelerator(QStringLiteral("Zurücksetzen")) + QStringLiteral("..."), m_tabEx);
    btnReset->setObjectName(QStringLiteral("BtnReset"));
    btnReset->setToolTip(LoadResString(rsPickItemReset));
    connect(btnReset, &QPushButton::clicked, this, &TFormEditPickItem::resetProperties);
    ex->addRow(btnReset);
    m_tabs->addTab(m_tabEx, withAccelerator(UpperFirstChar(QStringLiteral("erweitert"))));

    m_tabPeriod = new QWidget;
    m_tabPeriod->setObjectName(QStringLiteral("TabShPeriod"));
    auto* period = new QGridLayout(m_tabPeriod);
    auto* periodHeader = new QLabel(QStringLiteral("Aufbewahrungsfrist"), m_tabPeriod);
    SetHeaderFont(periodHeader);
    period->addWidget(periodHeader, 0, 0, 1, 2);
    // The four buttons share m_tabPeriod as their parent, which is enough for Qt to make them
    // exclusive without a QButtonGroup.
    auto radio = [this](const char* name, const QString& caption) {
        auto* button = new QRadioButton(caption, m_tabPeriod);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_rbNone = radio("RBPeriodNone", QStringLiteral("&Keine, Dokumente dürfen ab dem Belegdatum gelöscht werden"));
    m_rbDays = radio("RBPeriodDays", QStringLiteral("Aufbewahrung für die Anzahl &Tage ab dem Belegdatum"));
    m_rbYears = radio("RBPeriodYears", QStringLiteral("Aufbewahrung für die Anzahl &Jahre ab Schluss des Kalenderjahres"));
    m_rbInfinity = radio("RBPeriodInfinity",
                         QStringLiteral("&Unbefristete Archivierung, Dokumente dürfen nicht gelöscht werden"));
    m_rbYears->setChecked(true);
    m_editDays = new QSpinBox(m_tabPeriod);
    m_editDays->setObjectName(QStringLiteral("EditPeriodDays"));
    // The box holds a positive count of days. PeriodValueOf negates it, so this page can give
    // values from -1 down to -73000.
    m_editDays->setRange(1, 73000);
    m_editDays->setSuffix(QStringLiteral(" Tage"));
    m_editDays->setValue(90);
    m_editYears = new QSpinBox(m_tabPeriod);
    m_editYears->setObjectName(QStringLiteral("EditPeriodYears"));
    m_editYears->setRange(0, 200);
    m_editYears->setSuffix(QStringLiteral(" Jahre"));
    m_editYears->setValue(10);
    period->addWidget(m_rbNone, 1, 0, 1, 2);
    period->addWidget(m_rbDays, 2, 0);
    period->addWidget(m_editDays, 2, 1);
    period->addWidget(m_rbYears, 3, 0);
    period->addWidget(m_editYears, 3, 1);
    period->addWidget(m_rbInfinity, 4, 0, 1, 2);
    auto* link = new QLabel(m_tabPeriod);
    link->setObjectName(QStringLiteral("LinkLabelSupportPage"));
    const TRetentionLinkSettings retentionLink = RetentionLinkSettings();
    // Both values are escaped because the label reads its text as HTML; a quote in the address or
    // a "<" in the name would otherwise be taken as markup.
    link->setText(SafeFormat(QStringLiteral("Vorschläge für Fristen auf <a href=\"%0:s\">%1:s</a>"),
                             {retentionLink.Address.toHtmlEscaped(), retentionLink.SiteName.toHtmlEscaped()}));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [](const QString& address) { OpenAddress(address); });
    period->addWidget(link, 5, 0, 1, 2);
    m_tabs->addTab(m_tabPeriod, QStringLiteral("Aufbewahrungs&fristen"));

    auto* buttons = new QDialogButtonBox(this);
    m_btnOk = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    m_btnOk->setObjectName(QStringLiteral("BtnOk"));
    m_btnOk->setToolTip(QStringLiteral("Änderungen speichern und Fenster schließen"));
    m_btnOk->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setToolTip(QStringLiteral("Änderungen verwerfen und Fenster schließen"));
    QPushButton* help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("BtnHelp"));
    help->setToolTip(QStringLiteral("Hilfeüberblick"));
    // accept and reject both end in the virtual done, which is how OK reaches the check there
    // before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &TFormEditPickItem::ShowPageHelp);
    layout->addWidget(buttons);
    // updateOkButton uses m_btnOk, so the button has to exist before the first text change can
    // arrive.
    connect(m_editCaption, &QLineEdit::textChanged, this, &TFormEditPickItem::updateOkButton);
}

TFormEditPickItem::~TFormEditPickItem()
{
    // A second dialog, built while another was registered, must not clear the other one's
    // registration.
    if (g_instance == this)
        g_instance = nullptr;
}

TFormEditPickItem* TFormEditPickItem::Instance()
{
    return g_instance;
}

void TFormEditPickItem::ShowPageHelp()
{
    const QWidget* page = m_tabs->currentWidget();
    ShowHelpContext(page == m_tabPeriod ? kHelpPickItemPeriod
                    : page == m_tabEx   ? kHelpPickItemExtended
                                        : kHelpPickItemGeneral);
}

// With an item to edit, a text of blanks alone disables OK; without one, an empty text can be
// confirmed. run also calls this directly, since setting a text equal to the present one sends no
// textChanged although m_extended may have changed.
void TFormEditPickItem::updateOkButton()
{
    m_btnOk->setEnabled(!m_extended || !m_editCaption->text().trimmed().isEmpty());
}

// Changes widgets only. The item itself is written by run after OK, so cancelling the dialog still
// discards a reset. Text, description, phrases and period are left alone.
void TFormEditPickItem::resetProperties()
{
    if (MessageDlgText(this, LoadResString(rsPickItemReset), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, kHelpPickItemReset, TMsgDlgBtn::mbYes)
        != mrYes)
        return;
    selectColour(m_coboxFontColor, clWindowText);
    selectColour(m_coboxBackgrdColor, clWindow);
    for (QCheckBox* box : {m_cbBold, m_cbItalic, m_cbStrikeOut, m_cbWarning})
        box->setChecked(false);
    m_coboxImage->setCurrentIndex(0);
}

// Reads both spin boxes whichever button is checked; PeriodValueOf uses just the one that belongs
// to the button. With no button checked, the page is the years button with 10.
TPeriodPage TFormEditPickItem::readPeriodPage() const
{
    TPeriodPage page;
    page.Checked = m_rbNone->isChecked()       ? TPeriodPage::PeriodNone
                   : m_rbDays->isChecked()     ? TPeriodPage::PeriodDays
                   : m_rbYears->isChecked()    ? TPeriodPage::PeriodYears
                   : m_rbInfinity->isChecked() ? TPeriodPage::PeriodInfinity
                                               : TPeriodPage::PeriodYears;
    if (!m_rbNone->isChecked() && !m_rbDays->isChecked() && !m_rbYears->isChecked() && !m_rbInfinity->isChecked())
        page.Years = 10;
    else
        page.Years = m_editYears->value();
    page.Days = m_editDays->value();
    return page;
}

// Sets only the spin box that belongs to the checked button. In a reused dialog the other box
// keeps its earlier number, which matters only if the user picks its button.
void TFormEditPickItem::showPeriodPage(const TPeriodPage& page)
{
    switch (page.Checked) {
    case TPeriodPage::PeriodNone:
        m_rbNone->setChecked(true);
        break;
    case TPeriodPage::PeriodDays:
        m_rbDays->setChecked(true);
        m_editDays->setValue(page.Days);
        break;
    case TPeriodPage::PeriodYears:
        m_rbYears->setChecked(true);
        m_editYears->setValue(page.Years);
        break;
    case TPeriodPage::PeriodInfinity:
        m_rbInfinity->setChecked(true);
        break;
    }
}

void TFormEditPickItem::showEvent(QShowEvent* event)
{
    // Restoring the minimised dialog shows it again: it stays on the page the user left it on.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // Done once for each dialog object, so a reused dialog does not load its stored settings again
    // at the next opening.
    if (m_firstShow) {
        m_firstShow = false;
        LoadFormSettingsSafe(this);
    }
    // A reused dialog may still be on a page from the previous call. Going to the general page
    // before the tabs are hidden keeps the current page a visible one. With the general page
    // alone, the tab bar is hidden too.
    m_tabs->setCurrentIndex(0);
    m_tabs->tabBar()->setVisible(m_extended || m_periods);
    m_tabs->setTabVisible(m_tabs->indexOf(m_tabEx), m_extended);
    m_tabs->setTabVisible(m_tabs->indexOf(m_tabPeriod), m_periods);
    QDialog::showEvent(event);
    m_editCaption->setFocus();
}

// Returning without QDialog::done keeps the loop of exec running, so the dialog stays open after a
// failed check. Cancelling skips the check, and settings are saved on both ways out.
void TFormEditPickItem::done(int result)
{
    if (result == QDialog::Accepted) {
        QString text = m_editCaption->text();
        const bool passed = PickItemCloseCheck(m_fieldName, m_parentPath, text, m_fieldSize);
        // The check may have trimmed the text. It goes back into the box even after a refusal, and
        // run later reads the final text from there.
        m_editCaption->setText(text);
        if (!passed)
            return;
    }
    SaveFormSettings(this);
    QDialog::done(result);
}

bool TFormEditPickItem::run(const QString& fieldName, const QString& formCaption, const QString& path,
                            QString& value, TPickItemEx* pickItemEx, bool periods, int& periodValue,
                            bool& recogModified, QStringList& recogPhrases, int fieldSize, TArchiveDB* archiveDB)
{
    setWindowTitle(formCaption);
    m_archiveDB = archiveDB;
    m_extended = pickItemEx != nullptr;
    m_periods = periods;
    if (pickItemEx) {
        selectColour(m_coboxFontColor, pickItemEx->FontColor);
        selectColour(m_coboxBackgrdColor, pickItemEx->BackColor);
        m_cbBold->setChecked(pickItemEx->Bold);
        m_cbItalic->setChecked(pickItemEx->Italic);
        m_cbStrikeOut->setChecked(pickItemEx->StrikeOut);
        // Shifts by one for the empty entry: ImageIndex -1 gives entry 0 and ImageIndex 4 gives
        // entry 5. An index beyond the list selects the empty entry.
        const int imageEntry = pickItemEx->ImageIndex + 1;
        m_coboxImage->setCurrentIndex(imageEntry >= 0 && imageEntry < m_coboxImage->count() ? imageEntry : 0);
        m_cbWarning->setChecked(pickItemEx->Status == 1);
        // A stored "A#13#10B#13#10" becomes "A", CR LF, "B", CR LF; it is shown as the two lines A
        // and B, and HintFromMemoText turns them back into the same string. Without this
        // normalising, an untouched hint could look edited.
        QString hint = HintToMemoText(pickItemEx->Hint).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // The line break that ends the last line starts no empty one in the memo.
        if (hint.endsWith(u'\n'))
            hint.chop(1);
        m_memoHint->setPlainText(hint);
    }
    if (periods)
        showPeriodPage(PeriodPageOf(periodValue, true));
    m_fieldName = fieldName;
    m_fieldSize = fieldSize;
    m_parentPath = path;
    m_oldCaption = value;
    m_editCaption->setText(value);
    // The path shares the database field with the text: a field of 50 and a path of 4 characters
    // leave 46 to type. When nothing is left, or the field size is 0, the box gets Qt's usual
    // limit of 32767 and the length is judged by VerifyEntry.
    const int room = fieldSize - int(path.size());
    m_editCaption->setMaxLength(room > 0 ? room : 32767);
    updateOkButton();
    m_memoRecognition->setPlainText(recogPhrases.join(u'\n'));
    // Marks the filled-in phrases as the starting state, so that isModified after the dialog
    // reports edits by the user.
    m_memoRecognition->document()->setModified(false);

    if (exec() != QDialog::Accepted)
        return false;

    const QString newText = m_editCaption->text();
    const bool phrasesModified = m_memoRecognition->document()->isModified();
    const int newPeriod = PeriodValueOf(readPeriodPage(), periods);
    // Collects the edited properties apart from the item, so that both can be compared before
    // anything is written. The warning state travels separately, as `warning`, and is not put into
    // edited.Status.
    TPickItemEx edited;
    const bool warning = m_cbWarning->isChecked();
    if (pickItemEx) {
        edited.FontColor = selectedColour(m_coboxFontColor, pickItemEx->FontColor);
        edited.BackColor = selectedColour(m_coboxBackgrdColor, pickItemEx->BackColor);
        edited.Bold = m_cbBold->isChecked();
        edited.Italic = m_cbItalic->isChecked();
        edited.StrikeOut = m_cbStrikeOut->isChecked();
        edited.ImageIndex = m_coboxImage->currentIndex() - 1;
        edited.Hint = HintFromMemoText(m_memoHint->toPlainText());
    }
    // The period counts only when its page was shown, and the properties only when there is an
    // item. Assignments to the caller's arguments must stay below the return that follows, or an
    // unchanged dialog would alter them.
    const bool changed = newText != value || phrasesModified || (periods && newPeriod != periodValue)
                         || (pickItemEx && PickItemPropertiesDiffer(*pickItemEx, edited, warning));
    if (!changed)
        return false;
    if (periods)
        periodValue = newPeriod;
    recogModified = phrasesModified;
    recogPhrases = m_memoRecognition->toPlainText().split(u'\n');
    // Drops empty lines at the end but keeps those in between: "a", "", "b", "" becomes "a", "",
    // "b". An empty memo splits into one empty string and so ends as an empty list.
    while (!recogPhrases.isEmpty() && recogPhrases.back().isEmpty())
        recogPhrases.removeLast();
    value = newText;
    if (pickItemEx) {
        // The overload that takes only an item keeps `value` in a local variable, so its caller
        // sees the new text through this call alone.
        pickItemEx->SetText(newText);
        pickItemEx->FontColor = edited.FontColor;
        pickItemEx->BackColor = edited.BackColor;
        pickItemEx->Bold = edited.Bold;
        pickItemEx->Italic = edited.Italic;
        pickItemEx->StrikeOut = edited.StrikeOut;
        pickItemEx->ImageIndex = edited.ImageIndex;
        pickItemEx->Status = warning ? 1 : 0;
        pickItemEx->Hint = edited.Hint;
    }
    return true;
}

bool TFormEditPickItem::EditChoiceListItem(const QString& fieldName, const QString& formCaption, const QString& path,
                                           QString& value, TPickItemEx* pickItemEx, bool periods, int& periodValue,
                                           bool& recogModified, QStringList& recogPhrases, int fieldSize,
                                           TArchiveDB* archiveDB)
{
    // Owns the dialog only when it was built here, and deletes it on return. A registered dialog
    // belongs to its creator and is left alive for the next call.
    std::unique_ptr<TFormEditPickItem> own;
    TFormEditPickItem* form = g_instance;
    if (!form) {
        own = std::make_unique<TFormEditPickItem>(QApplication::activeWindow());
        form = own.get();
    }
    return form->run(fieldName, formCaption, path, value, pickItemEx, periods, periodValue, recogModified,
                     recogPhrases, fieldSize, archiveDB);
}

bool TFormEditPickItem::EditChoiceListItem(const QString& fieldName, const QString& formCaption,
                                           TPickItemEx& pickItemEx, bool& recogModified,
                                           QStringList& recogPhrases, int fieldSize, TArchiveDB* archiveDB)
{
    QString value = pickItemEx.Text();
    // Only fills the reference parameter: with `periods` false, run neither shows this number nor
    // writes to it.
    int period = 10;
    return EditChoiceListItem(fieldName, formCaption, TreePathParent(pickItemEx.FullPath), value, &pickItemEx,
                              false, period, recogModified, recogPhrases, fieldSize, archiveDB);
}

}  // namespace zv
