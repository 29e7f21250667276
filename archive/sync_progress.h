#pragma once

namespace zv {

// Where a synchronisation run shows how far it got: a bar from 0 to its maximum. The
// synchronisation dialog backs it with its progress bar.
class ISyncProgress {
public:
    virtual ~ISyncProgress() = default;
    virtual int Maximum() const = 0;
    virtual void SetMaximum(int value) = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int value) = 0;
};

}  // namespace zv
