#pragma once

// The edit-query interface of widgets that are not plain edit controls (grids, tree views, the
// note editor): the edit actions ask a focused widget through it whether copying, cutting,
// pasting and selecting all are possible, and hand it those commands. A widget without the
// interface answers no to every question, so the actions that ask it stay disabled.
//
// Thread rule: main thread only.

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QWidget>

namespace zv {

class IEditQuery {
public:
    virtual ~IEditQuery() = default;

    // Whether the command would do something now; no by default.
    virtual bool CanCopy() const { return false; }
    virtual bool CanCut() const { return false; }
    virtual bool CanPaste() const { return false; }
    virtual bool CanSelectAll() const { return false; }

    // The commands; nothing by default. Paste special takes what the widget offers besides the
    // plain paste.
    virtual void Copy() {}
    virtual void Cut() {}
    virtual void Paste() {}
    virtual void PasteSpecial() {}
    virtual void SelectAll() {}
};

// The widget's edit-query interface, or null when it has none.
inline IEditQuery* EditQueryOf(QWidget* widget)
{
    return dynamic_cast<IEditQuery*>(widget);
}

// Whether the data carries a text of its own. Qt also offers a bare list of addresses (a file
// copied in a file manager) as text; that is no text here.
inline bool HoldsOwnText(const QMimeData* data)
{
    return data && (data->hasFormat(QStringLiteral("text/plain")) ||
                    data->hasFormat(QStringLiteral("text/plain;charset=utf-8")));
}

inline bool ClipboardHoldsText()
{
    return HoldsOwnText(QGuiApplication::clipboard()->mimeData());
}

// The clipboard's own text; empty when it holds none.
inline QString ClipboardText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return HoldsOwnText(data) ? data->text() : QString();
}

}  // namespace zv
