/*
 * Supplies the building blocks of the CAD set-up wizards: widgets, small pictures, messages and a
 * query on the application table. The functions are independent of each other and keep no state
 * between calls. Widgets are created as children of the widget passed in, so Qt deletes them with
 * it, while placing them in a layout and connecting their signals is left to the caller.
 */
#include "cad/forms/cad_wizard_parts.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "cad/setup/cad_setup_texts.h"
#include "database/application/appl_database.h"
#include "foundation/files/file_errors.h"
#include "foundation/platform/file_types.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"

namespace zv {

void SetWizardHint(QWidget* control, const QString& hint)
{
    control->setToolTip(GetShortHint(hint));
    control->setStatusTip(GetLongHint(hint));
}

// PNG keeps the transparent background that WizardTypePicture draws on. The buffer writes straight
// into the returned array.
QByteArray WizardPictureBytes(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

QPixmap WizardTypePicture(bool part)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content, so it must be filled before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x00, 0x33, 0x99));
    // With the one-pixel pen the frame covers pixels 1 to 14 of 0 to 15, which leaves a margin of
    // one pixel on each side.
    painter.drawRect(1, 1, 13, 13);
    if (part) {
        painter.drawEllipse(4, 4, 7, 7);
    } else {
        painter.drawLine(1, 10, 14, 10);
        painter.drawLine(9, 10, 9, 14);
    }
    return pixmap;
}

TWizardButtons MakeWizardButtons(QWidget* owner)
{
    TWizardButtons b;
    const auto make = [owner](const char* name, const ResText& text, const ResText& hint, int helpContext) {
        auto* button = new QPushButton(LoadResString(text), owner);
        button->setObjectName(QLatin1String(name));
        SetWizardHint(button, LoadResString(hint));
        SetHelpContext(button, helpContext);
        // In a dialog an auto-default button takes over the Enter key when it gets the focus.
        // Switching this off keeps Next as the default button.
        button->setAutoDefault(false);
        return button;
    };
    b.prev = make("BtnPrevPage", rsCadSetupPrev, rsCadSetupPrevHint, 10002);
    b.next = make("BtnNextPage", rsCadSetupNext, rsCadSetupNextHint, 10001);
    b.finish = make("BtnOK", rsCadSetupFinish, rsCadSetupFinishHint, 10004);
    b.cancel = make("BtnCancel", rsCadSetupCancel, rsCadSetupCancelHint, 101);
    b.help = make("BtnHelp", rsCadSetupHelp, rsCadSetupHelpHint, 102);
    // This is the state of the first page: nothing to go back to, and Finish still hidden.
    b.prev->setEnabled(false);
    b.finish->setVisible(false);
    b.next->setDefault(true);
    return b;
}

// The edit and its button share a row widget, which the caller reaches as the edit's
// parentWidget() to place it. The button comes back through the reference and is named after the
// edit, such as "EditTemplateButton" for "EditTemplate".
QLineEdit* MakeBrowseEdit(QWidget* parent, const char* name, QToolButton*& button)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(QLatin1String(name));
    button = new QToolButton(row);
    button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
    button->setText(QStringLiteral("..."));
    layout->addWidget(edit);
    layout->addWidget(button);
    return edit;
}

void ShowProgramSearch(QLabel* label, QLabel* icon, const QString& program, const QString& programFile,
                       const QString& lineBreak)
{
    if (programFile.isEmpty()) {
        label->setText(SafeFormat(LoadResString(rsCadSetupNoneFound), {program}));
        return;
    }
    const QString found = LoadResString(rsCadSetupFound);
    if (QFileInfo(programFile).isFile()) {
        QPixmap picture = GetAssociatedIcon(programFile).pixmap(48, 48);
        // Only a picture that is too tall is scaled; smaller icons keep their size.
        if (picture.height() > 48)
            picture = picture.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        icon->setPixmap(picture);
        label->setText(SafeFormat(found, {LoadResString(rsCadSetupValid), program}) + lineBreak + programFile);
        return;
    }
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    label->setText(SafeFormat(found, {LoadResString(rsCadSetupInvalid), program}) + lineBreak
                   + SafeFormat(LoadResString(rsFileNotFound), {programFile}));
}

QStringList WizardTypeNames(TApplDatabase& applDB, const QString& column, const QString& value,
                            Qt::CaseSensitivity cs)
{
    QStringList names;
    if (!applDB.GetConnected() || !applDB.TableAppl().Active())
        return names;
    TDataSet& t = applDB.TableAppl();
    // Must be read before the loop moves the table, since it is the name by which both exits find
    // the old row again. Controls stay disabled until then, so bound views do not follow the scan.
    const QString current = applDB.CurrApplName();
    t.DisableControls();
    try {
        for (t.First(); !t.Eof(); t.Next()) {
            if (t.FieldByName(column).AsString().compare(value, cs) == 0)
                names << t.FieldByName(QStringLiteral("applname")).AsString();
        }
    } catch (...) {
        t.Locate(QStringLiteral("applname"), current);
        t.EnableControls();
        throw;
    }
    t.Locate(QStringLiteral("applname"), current);
    t.EnableControls();
    return names;
}

void SetElidedLabel(QLabel* label, const QString& text, int width)
{
    // A caller that subtracts margins from a width not yet laid out can arrive at a negative
    // number, which counts as 0 here.
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, std::max(width, 0));
    label->setText(shown);
    // The empty tool tip also removes one left from an earlier, longer text.
    label->setToolTip(shown == text ? QString() : text);
}

}  // namespace zv
