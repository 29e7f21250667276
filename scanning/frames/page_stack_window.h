#pragma once

// The page-stack window (TFormImageStack) in which the user cuts a scanned stack into documents
// by hand: thumbnails of the pages, document starts marked, pages deleted, image files dropped
// in. The window lies above this folder; document capture installs it here.
//
// Thread rule: main thread only; installed at start-up.

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "scanning/frames/page_writer.h"

namespace zv {

// One thumbnail as the window leaves it: a page of the stack by its index, or -1 for an image
// file dropped into the window (named by fileName); startsDocument marks a document's first
// thumbnail.
struct TPageStackThumb {
    int pageIndex = -1;
    QString fileName;
    bool startsDocument = false;
};

// Loads the pages (not taken) as thumbnails with the first marked as a document start, shows
// the window modally when there are at least minPages pages, and returns the thumbnails in their
// order; nothing when the window was shown and not closed with OK.
using TPageStackWindow =
    std::function<std::optional<std::vector<TPageStackThumb>>(const TImageItemList& pages, int minPages)>;

// Installs the window (empty: none) and returns the previous one.
TPageStackWindow InstallPageStackWindow(TPageStackWindow window);
// The window installed; empty while none is.
const TPageStackWindow& PageStackWindow();

}  // namespace zv
