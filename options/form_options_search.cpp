// The option search of the options dialog: the box under the page tree finds controls, INI
// values and commands and jumps to the page that holds the chosen hit.

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextDocument>
#include <QTreeView>

#include "forms/ze_action.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "options/form_options.h"
#include "options/form_options_widgets.h"
#include "options/option_search.h"
#include "options/options_main_window.h"
#include "options/options_pages.h"

namespace zv {

namespace {

void collectNodeTexts(const QAbstractItemModel* model, const QModelIndex& parent, QStringList& texts)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        texts << index.data(Qt::DisplayRole).toString();
        collectNodeTexts(model, index, texts);
    }
}

QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// How the search reads a widget; nothing for widgets it does not search (the parts that make
// up another control included).
std::optional<TSearchableControl> searchable(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    TSearchableControl control;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        control.kind = Qt::mightBeRichText(label->text()) ? TSearchControlKind::LinkCaption : TSearchControlKind::Caption;
        control.caption = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        // The buttons of a radio group are its items.
        if (qobject_cast<const QRadioButton*>(button) && dynamic_cast<const TOptionsRadioGroup*>(parent))
            return std::nullopt;
        control.caption = button->text();
    } else if (const auto* group = dynamic_cast<const TOptionsRadioGroup*>(widget)) {
        control.kind = TSearchControlKind::RadioGroup;
        control.caption = group->title();
        for (const QAbstractButton* item : group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            control.items << item->text();
    } else if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) {
        control.kind = TSearchControlKind::Memo;
        control.items = memo->toPlainText().split(QLatin1Char('\n'));
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // The edit of a combo box or spin box is part of it.
        if (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent))
            return std::nullopt;
        control.kind = TSearchControlKind::Text;
        control.caption = edit->text();
    } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) {
        control.kind = TSearchControlKind::Text;
        control.caption = spin->text();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        control.kind = TSearchControlKind::Combo;
        control.caption = combo->currentText();
        control.items = comboItems(combo);
    } else if (const auto* list = qobject_cast<const QListWidget*>(widget)) {
        control.kind = TSearchControlKind::List;
        for (int i = 0; i < list->count(); ++i)
            control.items << list->item(i)->text();
    } else if (widget->property(kGroupedGridProperty).toBool()) {
        return std::nullopt;
    } else if (const auto* tree = qobject_cast<const QTreeView*>(widget)) {
        control.kind = TSearchControlKind::Tree;
        if (tree->model())
            collectNodeTexts(tree->model(), tree->rootIndex(), control.items);
    } else {
        return std::nullopt;
    }
    return control;
}

// The tab sheet a widget is the page of: a top-level page of the dialog or a sub-page of a
// page control; null for any other widget.
QTabWidget* subPageControlOf(QWidget* widget)
{
    QWidget* stack = widget->parentWidget();
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(widget) >= 0 ? tabs : nullptr;
}

}  // namespace

void TFormOptions::SearchOptions(const QString& text)
{
    if (text.isEmpty())
        return;
    QStringList hitTexts;
    QList<QWidget*> targets;

    // a. The controls of the pages and of the tree panel, in creation order.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget == EditSearch || widget->parentWidget() == this || widget->parentWidget() == PageControlOpt)
            continue;
        std::optional<TSearchableControl> control = searchable(widget);
        if (!control)
            continue;
        for (int i = 0; i < kOptionsPageCount; ++i) {
            if (Pages[i] && Pages[i]->isAncestorOf(widget)) {
                control->pageCaption = OptionsPageCaption(i);
                break;
            }
        }
        const QString hit = ControlHitText(*control, text);
        if (hit.isEmpty())
            continue;
        hitTexts << hit;
        targets << widget;
    }

    // b. and c. The profile files and the commands lead to their pages.
    const TConfiguration& cfg = config();
    QList<TOptionPageHit> pageHits = ProfileFileHits(cfg.CommonFilesPath, text);
    QList<TSearchCommand> commands;
    for (const TOptionsBarItem& item : OptionsBarItems()) {
        if (item.action)
            commands.append({item.caption, item.action->objectName()});
    }
    if (const std::optional<TOptionPageHit> command =
            CommandHit(commands, cfg.generalProtectedActions, cfg.archiveProtectedActions, text))
        pageHits << *command;
    for (const TOptionPageHit& hit : pageHits) {
        hitTexts << hit.text;
        targets << findChild<QWidget*>(hit.target);
    }

    // 2.
    if (hitTexts.isEmpty()) {
        Beep();
        return;
    }
    const int chosen = SelectStringForSearch(hitTexts);
    if (chosen < 0 || chosen >= targets.size() || !targets.at(chosen))
        return;
    jumpToSearchHit(targets.at(chosen));
}

void TFormOptions::jumpToSearchHit(QWidget* target)
{
    // 3. From the inside out: the sub-pages in their page controls, the top-level page through
    // the tree (and its administrator gate).
    const bool isSheet = std::find(Pages.begin(), Pages.end(), target) != Pages.end() || subPageControlOf(target);
    int targetPage = -1;
    for (QWidget* sheet = isSheet ? target : target->parentWidget(); sheet; sheet = sheet->parentWidget()) {
        if (const auto page = std::find(Pages.begin(), Pages.end(), sheet); page != Pages.end()) {
            targetPage = int(page - Pages.begin());
            SelectPage(targetPage);
        } else if (QTabWidget* tabs = subPageControlOf(sheet)) {
            tabs->setCurrentWidget(sheet);
        }
    }
    QWidget* focus = target;
    if (auto* label = qobject_cast<QLabel*>(target))
        focus = label->buddy();
    // A radio group takes the focus through its checked button, or its first.
    if (auto* group = dynamic_cast<TOptionsRadioGroup*>(target)) {
        const QList<QAbstractButton*> buttons = group->Buttons()->buttons();
        focus = group->Buttons()->checkedButton() ? group->Buttons()->checkedButton() : buttons.value(0);
    }
    // A page the login kept closed stays without focus.
    if (targetPage >= 0 && targetPage != ActivePageIndex())
        return;
    if (focus && focus->isEnabled() && focus->focusPolicy() != Qt::NoFocus)
        focus->setFocus();
}

}  // namespace zv
