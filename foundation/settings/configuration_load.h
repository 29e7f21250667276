#pragma once

// The start-up of the configuration: the run's work folder and log stamp, the registry root of
// local.ini, then the configuration object loaded in start-up order and made the run's one.

#include <memory>

#include <QString>

#include "foundation/settings/configuration.h"

namespace zv {

// Installs the log stamp (GetSaveStamp with version), sets up the work folder, applies
// local.ini's registry root from programFolder (empty: the program's folder), creates the
// configuration (TConfiguration::Create), makes it the run's object and points the error log
// at it. Call once on the main thread after the command line and the dialogs are in place.
// Raises EProgramTerminated when the program has to end.
std::unique_ptr<TConfiguration> StartConfiguration(const QString& programFolder = {});

}  // namespace zv
