#pragma once

// The read-only attribute of a file that a routine changes in place: cleared for the duration and
// set again on every path, exceptions included.
//
// Thread rule: any thread (nothing is shown when the attribute cannot be changed).

#include <utility>

#include <QString>

#include "foundation/files/file_paths.h"

namespace zv {

// Clears the file's read-only attribute while it lives, when the file has it, and sets it again
// when it goes, on the file that then bears the name.
class TReadOnlyLift {
public:
    explicit TReadOnlyLift(QString fileName) : m_fileName(std::move(fileName)), m_readOnly(IsFileReadOnly(m_fileName))
    {
        if (m_readOnly)
            SetFileReadOnly(m_fileName, false, false);
    }
    ~TReadOnlyLift()
    {
        if (m_readOnly)
            SetFileReadOnly(m_fileName, true, false);
    }
    TReadOnlyLift(const TReadOnlyLift&) = delete;
    TReadOnlyLift& operator=(const TReadOnlyLift&) = delete;

private:
    QString m_fileName;
    bool m_readOnly;
};

}  // namespace zv
