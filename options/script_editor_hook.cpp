#include "options/script_editor_hook.h"

#include <utility>

namespace zv {

namespace {

IScriptEditor*& installedEditor()
{
    static IScriptEditor* editor = nullptr;
    return editor;
}

} // namespace

IScriptEditor* ScriptEditor()
{
    return installedEditor();
}

IScriptEditor* InstallScriptEditor(IScriptEditor* editor)
{
    return std::exchange(installedEditor(), editor);
}

bool ScriptEditorInstalled()
{
    return installedEditor() != nullptr;
}

} // namespace zv
