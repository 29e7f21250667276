#pragma once

// The script editor as the options folder sees it. The editor lives in scripting/, above this
// folder, so it installs itself here at start-up. While none is installed, ScriptEditorInstalled
// is false and the buttons that would open it stay disabled.
//
// Thread rule: main thread only.

#include <QString>
#include <functional>

class QWidget;

namespace zv {

// A text the editor edits for its caller instead of a file.
struct TScriptEditorHeldText {
    QWidget* owner = nullptr;
    QString title; // the window title
    QString displayName; // the name shown where the editor shows a file name
    QString language; // "ZeAPI", "ZePascal", ...
    bool languageChangeable = true;
    QString text;
    // Called at each save with the editor's text and language; the editor writes no file.
    std::function<void(const QString& text, const QString& language)> onSave;
};

class IScriptEditor {
public:
    virtual ~IScriptEditor() = default;

    // Opens the editor modally on the held text; returns when it is closed.
    virtual void EditHeldText(const TScriptEditorHeldText& request) = 0;
    // Opens the editor modally on the file; returns the name it last saved the text under (the
    // given name when it was never saved under another).
    virtual QString EditFile(QWidget* owner, const QString& fileName) = 0;
};

// The installed editor, or null.
IScriptEditor* ScriptEditor();
// Installs the editor (not owned; null uninstalls) and returns the previous one.
IScriptEditor* InstallScriptEditor(IScriptEditor* editor);
// Whether an editor is installed.
bool ScriptEditorInstalled();

} // namespace zv
