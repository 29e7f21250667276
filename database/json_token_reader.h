#pragma once

// A small reader of JSON text that hands out its values one by one in the order the text holds
// them, each with its path. QJsonDocument cannot serve here: it sorts the members of an object,
// and readers of service answers depend on the answer's own order (a page number comes before
// the lines it numbers).
//
// Thread rule: any thread; no shared state.

#include <vector>

#include <QByteArray>
#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsJsonSyntaxError, "Die Antwort ist kein gültiges JSON (Zeichen %d).");

// The kinds of the values a JSON text holds; objects and arrays give no token of their own.
enum class TJsonTokenKind { String, Integer, Float, Boolean, Null };

// One value of a JSON text.
struct TJsonToken {
    TJsonTokenKind kind = TJsonTokenKind::Null;
    // Member names joined by ".", array positions in brackets after the array's name
    // ("analyzeResult.readResults[0].lines[2].text"); member names as they stand. A value at the
    // top of the text has the empty path, an element of an array there "[0]".
    QString path;
    // A string's decoded text; a number as written ("-12", "3.5e2"); "true" or "false"; empty for
    // null.
    QString text;
};

// The values of a JSON text in UTF-8 (one leading byte-order mark allowed), in text order.
// Raises EZeError "Die Antwort ist kein gültiges JSON (Zeichen <n>)." with the 1-based byte
// position where the text stops being JSON, also for an empty text or text after the value.
std::vector<TJsonToken> ReadJsonTokens(const QByteArray& json);

}  // namespace zv
