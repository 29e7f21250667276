#pragma once

// The seam through which logic code lets the user choose a folder. The headless default
// answers as cancelled; the start-up code installs the real dialog, tests a scripted answer.
// Main thread only.

#include <functional>

#include <QString>

namespace zv {

// Returns the chosen folder, or an empty text when the user cancelled.
using FolderDialogHandler = std::function<QString(const QString& title, const QString& startFolder)>;

// Lets the user choose a folder, starting at startFolder; empty when cancelled.
QString SelectFolder(const QString& title, const QString& startFolder);

// Installs the handler and returns the previous one; an empty handler restores the headless
// default.
FolderDialogHandler InstallFolderDialogHandler(FolderDialogHandler handler);

// Installs the desktop's folder dialog as the handler.
void InstallFolderDialog();

}  // namespace zv
