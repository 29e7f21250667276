/*
 * Keeps a help number as a dynamic property on widgets and actions, and finds the number that
 * applies by climbing from a control to its window. One filter object, owned by the form, answers
 * the help mode of all watched controls, while a shortcut handles F1. Both ways end in
 * ShowHelpContext, and a result of 0 opens nothing.
 */
#include "foundation/ui/context_help.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>
#include <QWidget>

#include "foundation/task_message_dlg.h"

namespace zv {

namespace {

const char* const kHelpContextProperty = "zvHelpContext";

// Answers the help-mode queries and clicks of the controls it watches.
class ContextHelpFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::QueryWhatsThis && event->type() != QEvent::WhatsThis)
            return false;
        auto* control = qobject_cast<QWidget*>(watched);
        const int helpContext = control ? HelpContextOf(control) : 0;
        // Without a context the event goes on unhandled, as if no filter were there.
        if (helpContext <= 0)
            return false;
        // Accepting the query tells Qt that this control has help to offer; the page itself opens
        // on the later WhatsThis event.
        event->accept();
        if (event->type() == QEvent::WhatsThis)
            ShowHelpContext(helpContext);
        return true;
    }
};

}  // namespace

void SetHelpContext(QObject* control, int helpContext)
{
    control->setProperty(kHelpContextProperty, helpContext);
}

int HelpContextOf(const QObject* control)
{
    for (const QObject* o = control; o;) {
        int helpContext = o->property(kHelpContextProperty).toInt();
        // A button without a default action passes null here, which skips the loop of the inner
        // call and gives 0.
        if (const auto* button = qobject_cast<const QToolButton*>(o); button && helpContext <= 0)
            helpContext = HelpContextOf(button->defaultAction());
        if (helpContext > 0)
            return helpContext;
        auto* w = qobject_cast<const QWidget*>(o);
        // The window is the last object asked, so a dialog does not take over its owner's context.
        // An action is no widget and ends the loop after its own number.
        o = w && !w->isWindow() ? w->parentWidget() : nullptr;
    }
    return 0;
}

void InstallContextHelp(QWidget* form)
{
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    auto* filter = new ContextHelpFilter(form);
    form->installEventFilter(filter);
    // The list is taken once: a control created later is not watched itself.
    for (QWidget* control : form->findChildren<QWidget*>())
        control->installEventFilter(filter);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), form);
    QObject::connect(f1, &QShortcut::activated, form, [form] {
        const QWidget* focus = form->focusWidget();
        const int helpContext = HelpContextOf(focus ? focus : form);
        if (helpContext > 0)
            ShowHelpContext(helpContext);
    });
}

}  // namespace zv
