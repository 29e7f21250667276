#pragma once

// Medium changes of optical drives: a udev monitor on the block subsystem reports the change
// events of one device node, with whether a medium is in the drive afterwards.
//
// Thread rule: main thread only; the reports arrive from the event loop.

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

namespace zv {

// What a udev event of the block subsystem says about the medium of the watched node: nothing
// unless it is a "change" of that node; then whether a medium is in the drive (udev's
// ID_CDROM_MEDIA is "1").
std::optional<bool> MediumInsertedByEvent(const QString& action, const QString& deviceNode,
                                          const QString& cdromMedia, const QString& watchedNode);

class TMediaChangeMonitor : public QObject {
    Q_OBJECT
public:
    // Called with the node and whether a medium was inserted (false: removed).
    using TReport = std::function<void(const QString& deviceNode, bool inserted)>;

    // Starts watching; without udev (no monitor can be made) it reports nothing.
    explicit TMediaChangeMonitor(TReport report, QObject* parent = nullptr);
    ~TMediaChangeMonitor() override;

    // The node whose changes are reported; empty reports none.
    void SetWatchedNode(const QString& deviceNode) { m_watched = deviceNode; }

private:
    void readEvent();

    struct Private;
    std::unique_ptr<Private> d;
    TReport m_report;
    QString m_watched;
};

}  // namespace zv
