#pragma once

// The command a double click or Enter runs on the records the main grid shows.
//
// Thread rule: any.

#include <QString>

#include "mainwindow/search/main_datasource.h"

namespace zv {

// The action of the data source's default command: documents and archived documents open, the
// trash recovers, to-dos and contacts show their properties; with Alt held the document sources
// show the document properties. Empty with no source.
QString GridDefaultCommand(TZeMainDatasource source, bool alt);

}  // namespace zv
