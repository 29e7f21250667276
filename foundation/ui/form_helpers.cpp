/*
 * Gives windows a common look from the configuration and offers small helpers for controls. Grid
 * settings are first turned into a plain options struct and then applied to a view, so callers can
 * alter them in between. Fonts pass through TZeFont, which is written to and read from one line of
 * text and put on a control by ApplyFont. Protected controls are recognised by the dotted path
 * that ControlPath builds, so renaming a control also changes which configuration line applies to
 * it.
 */
#include "foundation/ui/form_helpers.h"

#include <array>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "foundation/common_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/x11_session.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/text_helpers.h"

namespace zv {
namespace {

constexpr TColor kHeaderColor = 10040064;  // RGB(0, 51, 153)

struct StyleLetter {
    TFontStyle style;
    char letter;
};

// Both directions of the conversion read this table; its order is the order of the letters in
// stored fonts.
constexpr std::array<StyleLetter, 4> kStyleLetters{{
    {TFontStyle::fsBold, 'B'},
    {TFontStyle::fsItalic, 'I'},
    {TFontStyle::fsUnderline, 'U'},
    {TFontStyle::fsStrikeOut, 'S'},
}};

// Draws only the vertical lines between cells, for views whose horizontal lines are off.
constexpr char kVerticalLinesSheet[] = "QTableView::item { border-right: 1px solid palette(mid); }";

// Qt reports no point size for a font set in pixels, so that size is converted at 96 pixels per
// inch: 16 pixels give 12 points. A font without any size gives 0.
int pointSizeOf(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    if (font.pointSizeF() > 0)
        return qRound(font.pointSizeF());
    return font.pixelSize() > 0 ? qRound(font.pixelSize() * 72.0 / 96.0) : 0;
}

}  // namespace

// ---------------------------------------------------------------- grids

TGridViewOptions GridViewOptionsFor(const TConfiguration& config, bool groupOptions)
{
    TGridViewOptions options;
    options.HorzGridLines = !config.GridOddEven;
    options.VertGridLines = true;
    options.OddEvenStyles = config.GridOddEven;
    options.CellMaxLineCount = config.CellTextLineCount;
    options.CellAutoHeight = config.CellTextLineCount > 1;
    options.NavigatorHints = ApplicationShowHint();
    // Left unset otherwise, which makes ApplyGridViewOptions leave the expansion of a tree as it
    // is.
    if (groupOptions)
        options.GroupsAlwaysExpanded = config.GroupsAlwaysExpand;
    return options;
}

void ApplyGridViewOptions(QAbstractItemView* view, const TGridViewOptions& options)
{
    if (!view)
        return;
    view->setAlternatingRowColors(options.OddEvenStyles);
    view->setProperty("zvNavigatorHints", options.NavigatorHints);
    if (auto* table = qobject_cast<QTableView*>(view)) {
        // Qt's grid switch draws both directions or none, so vertical lines alone come from a
        // style sheet. Setting an empty sheet in the other cases removes it again, along with any
        // other sheet set on the table itself.
        const bool onlyVertical = options.VertGridLines && !options.HorzGridLines;
        table->setShowGrid(options.HorzGridLines && options.VertGridLines);
        table->setStyleSheet(onlyVertical ? QString::fromLatin1(kVerticalLinesSheet) : QString());
        table->setWordWrap(options.CellAutoHeight);
        QHeaderView* rows = table->verticalHeader();
        if (options.CellAutoHeight) {
            const int lines = std::max(options.CellMaxLineCount, 1);
            // This cap is what limits the number of lines, since ResizeToContents alone would grow
            // a row to its whole text. With 3 lines of 15 pixels and a frame of 1 the cap is 45 +
            // 2 + 4 = 51 pixels.
            rows->setMaximumSectionSize(lines * table->fontMetrics().lineSpacing() + 2 * table->frameWidth() + 4);
            rows->setSectionResizeMode(QHeaderView::ResizeToContents);
        } else {
            rows->setSectionResizeMode(QHeaderView::Interactive);
            // -1 lifts the cap that an earlier call with growing cells may have left behind.
            rows->setMaximumSectionSize(-1);
        }
    } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
        tree->setWordWrap(options.CellAutoHeight);
        // With uniform heights Qt takes one row's height for all, which would cut off wrapped text
        // in the others.
        tree->setUniformRowHeights(!options.CellAutoHeight);
        if (options.GroupsAlwaysExpanded) {
            tree->setItemsExpandable(!*options.GroupsAlwaysExpanded);
            // This opens the items present now. A value of false closes nothing; it just lets the
            // user fold items again.
            if (*options.GroupsAlwaysExpanded)
                tree->expandAll();
        }
    }
}

void ApplyGridViewOptions(QAbstractItemView* view, bool groupOptions)
{
    if (const TConfiguration* config = Configuration())
        ApplyGridViewOptions(view, GridViewOptionsFor(*config, groupOptions));
}

// ---------------------------------------------------------------- fonts

QString FontToString(const TZeFont& font)
{
    // A bold italic Arial of 10 points with default pitch starts with "Arial,10,BI,0". The order
    // of the fields must match the cases in StringToFont.
    return SafeFormat(QStringLiteral("%s,%d,%s,%d,%s,%d"),
                      {font.Font.family(), pointSizeOf(font.Font), FontStyleToLetters(FontStyleOf(font.Font)),
                       int(font.Pitch), ColorToString(font.Color), font.Charset});
}

void StringToFont(const QString& text, TZeFont& font)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    const QStringList parts = text.split(separators);
    // The position alone decides what a part means, so a left-out value still needs its separator:
    // "Arial,,B" sets the name and the styles and keeps the size.
    for (qsizetype i = 0; i < parts.size() && i < 6; ++i) {
        const QString part = parts.at(i).trimmed();
        bool ok = false;
        switch (i) {
        case 0:
            if (!part.isEmpty())
                font.Font.setFamily(part);
            break;
        case 1:
            if (const int size = part.toInt(&ok); ok && size > 0)
                font.Font.setPointSize(size);
            break;
        case 2:
            // The styles are replaced as a whole, so an empty third part, as in "Arial,12,,1",
            // clears all four. Text that ends before the third part keeps them.
            SetFontStyle(font.Font, FontStyleFromLetters(part));
            break;
        case 3:
            // The range is checked before the cast, so Pitch holds one of the three enum values.
            // The Qt font learns just whether it is fixed; default and variable differ in Pitch
            // alone.
            if (const int pitch = part.toInt(&ok); ok && pitch >= 0 && pitch <= 2) {
                font.Pitch = TFontPitch(pitch);
                font.Font.setFixedPitch(font.Pitch == TFontPitch::fpFixed);
            }
            break;
        case 4:
            TryStringToColor(part, font.Color);
            break;
        case 5:
            if (const int charset = part.toInt(&ok); ok)
                font.Charset = charset;
            break;
        }
    }
    // Runs even when no part changed anything, for example for an empty text.
    if (font.OnChange)
        font.OnChange();
}

QString FontStyleToLetters(TFontStyles style)
{
    QString letters;
    for (const StyleLetter& entry : kStyleLetters) {
        if (style.contains(entry.style))
            letters += QLatin1Char(entry.letter);
    }
    return letters;
}

TFontStyles FontStyleFromLetters(const QString& letters)
{
    TFontStyles style;
    for (const QChar ch : letters) {
        for (const StyleLetter& entry : kStyleLetters) {
            // A repeated letter does no harm, since the result is a set.
            if (ch.toUpper() == QLatin1Char(entry.letter))
                style.insert(entry.style);
        }
    }
    return style;
}

TFontStyles FontStyleOf(const QFont& font)
{
    TFontStyles style;
    if (font.bold())
        style.insert(TFontStyle::fsBold);
    if (font.italic())
        style.insert(TFontStyle::fsItalic);
    if (font.underline())
        style.insert(TFontStyle::fsUnderline);
    if (font.strikeOut())
        style.insert(TFontStyle::fsStrikeOut);
    return style;
}

void SetFontStyle(QFont& font, TFontStyles style)
{
    // Styles missing from the set are switched off, not left as they were.
    font.setBold(style.contains(TFontStyle::fsBold));
    font.setItalic(style.contains(TFontStyle::fsItalic));
    font.setUnderline(style.contains(TFontStyle::fsUnderline));
    font.setStrikeOut(style.contains(TFontStyle::fsStrikeOut));
}

void SetFontGrayed(TZeFont& font, bool grayed) { font.Color = grayed ? clGrayText : clWindowText; }

void SetHeaderFont(const QWidget* control, TZeFont& font)
{
    if (!control)
        return;
    font.Font.setFamily(control->font().family());
    // Going through pointSizeOf also gives a usable size when the control's font is set in pixels.
    font.Font.setPointSize(pointSizeOf(control->font()) + 2);
    font.Color = kHeaderColor;
}

void SetHeaderFont(QWidget* control)
{
    if (!control)
        return;
    TZeFont font;
    // Starting from the control's own font keeps its weight and styles. Each call adds to the
    // present size, so 9 points become 11 and a second call makes 13; call it once per control.
    font.Font = control->font();
    SetHeaderFont(static_cast<const QWidget*>(control), font);
    ApplyFont(control, font);
}

void ApplyFont(QWidget* control, const TZeFont& font)
{
    if (!control)
        return;
    control->setFont(font.Font);
    QPalette palette = control->palette();
    const QColor color = ColorToQColor(font.Color, palette);
    // A colour that does not convert leaves the palette alone; the font itself is already set.
    // Otherwise both text roles are set, because labels draw with WindowText and input fields with
    // Text.
    if (color.isValid()) {
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        control->setPalette(palette);
    }
}

// ---------------------------------------------------------------- labels and panels

TColor InfoLabelColor() { return cl3DLight; }

void SetupInfoLabel(QLabel* label, int width, const QString& text)
{
    if (!label)
        return;
    label->setVisible(false);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ColorToQColor(InfoLabelColor(), palette));
    label->setPalette(palette);
    // The text is set without the blank first, so that adjustSize measures the bare text; a width
    // of 0 or more then replaces the measured one.
    label->setText(text);
    label->adjustSize();
    if (width >= 0)
        label->setFixedWidth(width);
    // Decided by the text as passed in, because with the blank appended it would not be empty any
    // more.
    label->setVisible(!text.isEmpty());
    label->setText(text + u' ');
}

void SetupInfoLabelKeepText(QLabel* label, int width)
{
    if (label)
        SetupInfoLabel(label, width, label->text());
}

void AdjustPanelToStyle(QWidget* /*form*/, QFrame* panel)
{
    if (!panel)
        return;
    const TConfiguration* config = Configuration();
    // Without a configuration, or with another style, the background stays untouched and just the
    // frame goes.
    if (config && config->StyleName.compare(QLatin1String("Native"), Qt::CaseInsensitive) == 0) {
        panel->setAutoFillBackground(true);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, ColorToQColor(clWindow, palette));
        panel->setPalette(palette);
    }
    panel->setFrameShadow(QFrame::Plain);
    panel->setFrameShape(QFrame::NoFrame);
}

// ---------------------------------------------------------------- sizes and windows

int IconSizeForPPI(int ppi)
{
    if (ppi == 96)
        return 16;
    // 120 pixels per inch scale to 20 and give 16, 144 scale to 24 and give 24, 192 scale to 32
    // and give 32. The limits are exclusive: 180 scale to exactly 30 and still give 24.
    const int scaled = int(std::lround(16.0 * ppi / 96.0));
    if (scaled > 30)
        return 32;
    if (scaled > 22)
        return 24;
    return 16;
}

// A null form counts as 96 pixels per inch and gives 16.
int IconSizeForPPI(const QWidget* form) { return IconSizeForPPI(form ? form->logicalDpiY() : 96); }

void BringMainFormToFront()
{
    QWidget* main = MainFormHandle();
    if (!main)
        return;
    if (main->isMinimized()) {
        main->showNormal();
        return;
    }
    main->raise();
    main->activateWindow();
}

void StopWindowFlashing(QWidget* form)
{
    // The platform is checked first, so the X11 calls below are reached on an X11 desktop alone.
    if (!form || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QWidget* window = form->window();
    // winId() would create a native window for one that has none yet, hence the test of
    // windowHandle() before it.
    if (window->windowHandle() && x11::Available())
        x11::ClearDemandsAttention(quint64(window->winId()));
}

// ---------------------------------------------------------------- protected controls

QString ControlPath(const QWidget* control)
{
    QStringList names;
    // The path ends at the control's window: a dialog's owner is no part of it.
    for (const QWidget* widget = control; widget; widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        const QString name = widget->objectName();
        // The control's own name goes in even when empty: a nameless button on page "General" of
        // "SettingsForm" gives "SettingsForm.General.", which differs from the page's own path.
        if (widget == control || (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))))
            names.prepend(name);
    }
    return names.join(u'.');
}

bool IsControlProtected(const QWidget* control)
{
    const TConfiguration* config = Configuration();
    if (!control || !config || config->ProtectedControls.isEmpty())
        return false;
    const QString path = ControlPath(control);
    for (const QString& line : config->ProtectedControls) {
        // Split at the first "=", so the setting may contain further ones. A line without "="
        // names a control with an empty setting.
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq);
        // The search ends at the first match; a second line for the same path has no effect. Names
        // are compared untrimmed, so a blank before the "=" prevents a match.
        if (name.compare(path, Qt::CaseInsensitive) == 0)
            return !SecureSettingAllowsUser(eq < 0 ? QString() : line.mid(eq + 1));
    }
    return false;
}

void SetCheckedSilently(QAbstractButton* checkBox, bool checked)
{
    if (!checkBox)
        return;
    // The blocker puts back the earlier state when it goes out of scope, so a button whose signals
    // were already blocked stays blocked.
    const QSignalBlocker blocker(checkBox);
    checkBox->setChecked(checked);
}

void AutoExpandTreeItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    item->setExpanded(true);
    QTreeWidget* tree = item->treeWidget();
    if (!tree)
        return;
    // The iterator visits the whole tree, including items under closed parents, so branches out of
    // sight are folded too.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* node = *it;
        if (node == item || node->childCount() == 0)
            continue;
        bool onPath = false;
        // Climbs from the item to the root looking for this node. With B under A, C under B and D
        // beside A, moving to B leaves A as it is and closes C and D if they have children.
        for (QTreeWidgetItem* parent = item->parent(); parent && !onPath; parent = parent->parent())
            onPath = parent == node;
        if (!onPath)
            node->setExpanded(false);
    }
}

// The three pointers are overwritten with new buttons, which get no caption here. The returned row
// has no parent, so the caller must add it to a layout of the form.
QHBoxLayout* CreateOkCancelHelpRow(QWidget* form, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help)
{
    ok = new QPushButton(form);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    cancel = new QPushButton(form);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    help = new QPushButton(form);
    help->setObjectName(QStringLiteral("BtnHelp"));
    auto* row = new QHBoxLayout;
    row->addWidget(help);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace zv
