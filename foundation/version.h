#pragma once

#include <QString>

namespace zv {

// The program's version. Stored layout versions are compared with it, so the major part
// must stay at 23 or higher.
inline constexpr int kVersionMajor = 23;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRelease = 0;
inline constexpr int kVersionBuild = 1;

// "23.0.0.1": the four-part version text.
QString ProgramVersionText();

}  // namespace zv
