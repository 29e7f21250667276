#pragma once

#include <QHash>
#include <QString>

namespace zv {

// A named user-interface text. The German text is built in; a language file may replace it
// by name. Texts are looked up each time they are used, never cached, so that loading a
// language file changes every text at once.
struct ResText {
    const char* id;    // the name a language file uses, e.g. "rsYes"
    const char* text;  // the built-in German text, UTF-8
};

// Declares a named text: ZV_RESTEXT(rsYes, "ja"); use it as LoadResString(rsYes).
// Put a unit's texts in its header when other units use them, else in its source file.
#define ZV_RESTEXT(name, german) inline constexpr ::zv::ResText name{#name, german}

// The current text of a named text: the language file's when it has one, else the German one.
// Safe to call from any thread.
QString LoadResString(const ResText& text);

// Replaces the language texts (id -> text) and returns the previous table; an empty table
// restores German.
QHash<QString, QString> SetLanguageTexts(QHash<QString, QString> texts);

}  // namespace zv
